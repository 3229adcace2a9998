// Picks the backend: `ludo --headless ...` runs on a virtual clock with a transcript; plain
// `ludo` opens the window; the web build runs in its page.
#include <cstdio>
#include <cstring>

#include "game_components.hpp"
#include "platform/headless/headless_run.hpp"
#ifdef LUDO_ONLINE
#include "online/online_run.hpp"
#endif
#ifdef __EMSCRIPTEN__
#include "platform/web/web_run.hpp"
#endif
#ifdef LUDO_WINDOW
#include "platform/sdl/window_run.hpp"
#endif

int main(int argc, char** argv) {
#ifdef __EMSCRIPTEN__
    (void)argc;
    (void)argv;
    return runWeb(gameHooks());
#else
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--headless") != 0) continue;
#ifdef LUDO_ONLINE
        if (asksForRoom(argc, argv)) return runOnlineHeadless(argc, argv);
#endif
        return runHeadless(argc, argv, gameHooks());
    }
#ifdef LUDO_WINDOW
    return runWindow(argc, argv, gameHooks());
#else
    std::fprintf(stderr, "ludo: this build has no window; run it with --headless\n");
    return 2;
#endif
#endif
}
