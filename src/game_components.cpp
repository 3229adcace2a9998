#include "game_components.hpp"

#include "audio/audio_components.hpp"
#include "audio/sound_toggle.hpp"
#include "game/autoplayer.hpp"
#include "game/board_components.hpp"
#include "menu/menu_components.hpp"
#include "platform/scene/runtime.hpp"
#include "services/services_components.hpp"

void registerGameComponents(Runtime& runtime) {
    registerAudioComponents(runtime);
    registerServicesComponents(runtime);
    registerMenuComponents(runtime);
    registerBoardComponents(runtime);
    // The backends set the settings store before this: the remembered sound choice holds from
    // the first scene on.
    applyRememberedSound(runtime);
}

GameHooks gameHooks() {
    GameHooks hooks;
    hooks.registerComponents = registerGameComponents;
    hooks.makeAutoplayer = makeGameAutoplayer;
    return hooks;
}
