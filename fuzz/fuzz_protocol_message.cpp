// Feeds arbitrary bytes to the online rooms' message reader; what it takes must write back to
// a message it takes again, unchanged.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "online/protocol.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    protocol::Message message;
    std::string reason;
    if (!protocol::read(std::string_view(reinterpret_cast<const char*>(data), size), message, reason)) {
        // Every refusal's reason is itself a message the other side reads.
        protocol::Message refusal;
        std::string again;
        if (!protocol::read(protocol::write(protocol::Refused{reason}), refusal, again)) std::abort();
        return 0;
    }
    std::string text = protocol::write(message);
    protocol::Message back;
    if (!protocol::read(text, back, reason) || protocol::write(back) != text) std::abort();
    return 0;
}
