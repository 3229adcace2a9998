#pragma once
#include "../headless/headless_run.hpp"

// `ludo [OPTIONS]`: the game in a window. Returns the exit status.
int runWindow(int argc, char** argv, const GameHooks& hooks);
