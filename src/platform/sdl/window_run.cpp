#include "platform/sdl/window_run.hpp"

#include <SDL.h>

#include <cstdio>
#include <random>
#include <string>

#include "platform/host/run_options.hpp"
#include "platform/io/data_paths.hpp"
#include "platform/sdl/window_session.hpp"

namespace {
bool parseOptions(int argc, char** argv, WindowOptions& o, bool& seeded, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = a + ": needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--data-dir") {
            if (!value(o.dataDir)) return false;
            if (o.dataDir.empty()) return (error = "--data-dir: needs a folder", false);
        } else if (a == "--seed") {
            unsigned long long n = 0;
            if (!value(v)) return false;
            if (!runopts::parseUnsigned(v, ~0ULL, n))
                return (error = "--seed: '" + v + "' is not a whole number", false);
            o.seed = n;
            seeded = true;
        } else if (a == "--dice") {
            if (!value(v)) return false;
            if (!runopts::parseDice(v, o.dice, error)) return (error = "--dice: " + error, false);
        } else if (a == "--scene") {
            if (!value(o.scene)) return false;
            if (o.scene.empty()) return (error = "--scene: needs a scene name", false);
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else {
            error = "unknown option '" + a + "'";
            return false;
        }
    }
    return true;
}
}  // namespace

int runWindow(int argc, char** argv, const GameHooks& hooks) {
    WindowOptions o;
    bool seeded = false;
    std::string error;
    if (!parseOptions(argc, argv, o, seeded, error)) {
        std::fprintf(stderr, "ludo: %s\n", error.c_str());
        return 2;
    }
    if (!seeded) o.seed = (std::uint64_t(std::random_device{}()) << 32) | std::random_device{}();
    o.assetDir = paths::assetDir(argc > 0 ? argv[0] : nullptr);
    int status = 0;
    {
        WindowSession session(o, hooks);
        if (!session.start(error)) {
            std::fprintf(stderr, "ludo: cannot start: %s\n", error.c_str());
            status = 1;
        } else if (!session.run(error)) {
            std::fprintf(stderr, "ludo: stopped: %s\n", error.c_str());
            status = 1;
        }
    }
    // After the session has closed its window and the mixer.
    SDL_Quit();
    return status;
}
