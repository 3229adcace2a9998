#pragma once
#include "platform/host/game_hooks.hpp"

// `ludo [OPTIONS]`: the game in a window. Returns the exit status.
int runWindow(int argc, char** argv, const GameHooks& hooks);
