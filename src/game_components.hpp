#pragma once
#include "platform/host/game_hooks.hpp"

class Runtime;

// Every component type the game's scene files use.
void registerGameComponents(Runtime& runtime);
// The hooks every backend runs the game with.
GameHooks gameHooks();
