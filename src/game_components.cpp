#include "game_components.hpp"

#include "platform/runtime.hpp"

void registerGameComponents(Runtime& /*runtime*/) {}

GameHooks gameHooks() {
    GameHooks hooks;
    hooks.registerComponents = registerGameComponents;
    return hooks;
}
