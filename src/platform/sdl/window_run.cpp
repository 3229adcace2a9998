#include "window_run.hpp"

#include <cstdio>

// The window backend comes next; until then the game runs headless only.
int runWindow(int, char**, const GameHooks&) {
    std::fprintf(stderr, "ludo: the window is not built yet; run it with --headless\n");
    return 2;
}
