// Feeds arbitrary bytes to the push client's message reader.
#include <cstdint>
#include <string_view>

#include "platform/services/push_message.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    PushMessage message;
    std::string error;
    parsePushMessage(std::string_view(reinterpret_cast<const char*>(data), size), message, error);
    return 0;
}
