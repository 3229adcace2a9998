// `ludo-server [OPTIONS]`: the room server for online matches (online/room_server.hpp).
#include <cstdio>
#include <cstring>
#include <string>

#include "online/room_server.hpp"
#include "platform/host/run_options.hpp"
#include "platform/io/data_paths.hpp"

namespace {

const char kUsage[] =
    "usage: ludo-server [--port N] [--bind ADDRESS] [--threads N] [--origin ORIGIN]... [--rate N]\n"
    "                   [--max-rooms N]\n";

void listening(unsigned short port) {
    std::printf("{\"kind\":\"listening\",\"port\":%u}\n", port);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    ServerSettings settings;
    settings.assetDir = paths::assetDir(argc > 0 ? argv[0] : nullptr);
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        if (option == "--help") return (std::fputs(kUsage, stdout), 0);
        if (i + 1 >= argc)
            return (std::fprintf(stderr, "ludo-server: %s needs a value\n%s", argv[i], kUsage), 2);
        std::string value = argv[++i];
        unsigned long long n = 0;
        if (option == "--port" && runopts::parseUnsigned(value, 65535, n)) {
            settings.port = static_cast<unsigned short>(n);
        } else if (option == "--threads" && runopts::parseUnsigned(value, 1024, n)) {
            settings.threads = static_cast<int>(n);
        } else if (option == "--rate" && runopts::parseUnsigned(value, 100000, n) && n > 0) {
            settings.messagesPerSecond = static_cast<double>(n);
            settings.burst = 2.0 * static_cast<double>(n);
        } else if (option == "--max-rooms" && runopts::parseUnsigned(value, 10000000, n) && n > 0) {
            settings.maxRooms = static_cast<std::size_t>(n);
        } else if (option == "--bind") {
            settings.address = value;
        } else if (option == "--origin") {
            settings.origins.push_back(value);
        } else {
            std::fprintf(stderr, "ludo-server: %s: '%s' is refused\n%s", option.c_str(), value.c_str(),
                         kUsage);
            return 2;
        }
    }
    return runRoomServer(settings, listening);
}
