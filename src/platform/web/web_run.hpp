#pragma once
#include "platform/host/game_hooks.hpp"

// The game in a browser page: sets the page up and returns at once; the page's animation
// frames drive the game from then on. Returns the exit status of the start.
int runWeb(const GameHooks& hooks);
