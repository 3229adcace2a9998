/*
 * Adds the sound bank and the sound button to the runtime's registry, each under its class name.
 */
#include "audio/audio_components.hpp"

#include "audio/sound_manager_script.hpp"
#include "audio/sound_toggle.hpp"
#include "platform/scene/runtime.hpp"

void registerAudioComponents(Runtime& runtime) {
    runtime.registry().add<SoundManagerScript>("SoundManagerScript");
    runtime.registry().add<SoundToggleButton>("SoundToggleButton");
}
