/*
 * Runs one window session from command line to exit, reporting failures on stderr: status 2 when
 * the arguments do not parse, 1 when the session fails to start or stops with an error.
 */
#include "platform/sdl/window_run.hpp"

#include <SDL.h>

#include <cstdio>
#include <string>

#include "platform/host/run_options.hpp"
#include "platform/io/data_paths.hpp"
#include "platform/sdl/window_session.hpp"

int runWindow(int argc, char** argv, const GameHooks& hooks) {
    CommandLine line;
    std::string error;
    if (!parseCommandLine(argc, argv, false, line, error)) {
        std::fprintf(stderr, "ludo: %s\n", error.c_str());
        return 2;
    }
    WindowOptions o;
    // Sets only the base part; an empty dataDir below makes start() pick the per-user folder.
    static_cast<SessionOptions&>(o) = line.session;
    o.dataDir = line.dataDir;
    o.assetDir = paths::assetDir(argc > 0 ? argv[0] : nullptr);
    int status = 0;
    {
        // Scoped to this block so that its destructor runs before SDL_Quit, even after a failed
        // start.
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
