// Feeds arbitrary bytes to the services' configuration reader, and the address it builds to the
// address check.
#include <cstdint>
#include <string_view>

#include "platform/services/service_config.hpp"
#include "platform/services/url_opener.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ServiceConfig config;
    std::string error;
    if (parseServiceConfig(std::string_view(reinterpret_cast<const char*>(data), size), config, error))
        url_opener::isWebAddress(storePageAddress(config));
    return 0;
}
