// Feeds arbitrary bytes to the reader of the web page's address options (anyone can craft the
// address a phone opens), and the die list reader the command line shares with it.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/run_options.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    PageOptions options;
    std::string error;
    parsePageQuery(text, options, error);
    std::vector<int> dice;
    runopts::parseDice(text, dice, error);
    return 0;
}
