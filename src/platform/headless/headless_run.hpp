#pragma once
#include "platform/host/game_hooks.hpp"

// `ludo --headless [OPTIONS] [SCRIPT]`: runs the game on a virtual clock with a transcript on
// standard output. Returns the exit status.
int runHeadless(int argc, char** argv, const GameHooks& hooks);
