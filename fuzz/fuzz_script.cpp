// Feeds arbitrary bytes to the headless script parser.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/headless/script.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<ScriptCommand> commands;
    std::string error;
    parseScript(std::string(reinterpret_cast<const char*>(data), size), commands, error);
    return 0;
}
