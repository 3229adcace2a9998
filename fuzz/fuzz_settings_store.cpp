// Feeds arbitrary bytes to the settings store's file reader.
#include <cstdint>
#include <map>
#include <string>

#include "platform/io/settings_store.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::map<std::string, std::string> values;
    FileSettingsStore::parse(std::string(reinterpret_cast<const char*>(data), size), values);
    return 0;
}
