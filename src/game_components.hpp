#pragma once
#include "platform/headless/headless_run.hpp"

class Runtime;

// Every component type the game's scene files use.
void registerGameComponents(Runtime& runtime);
// The hooks every backend runs the game with.
GameHooks gameHooks();
