/*
 * Flips the runtime's sound flag, stores the choice and redraws the button. The flag links the
 * parts: applyRememberedSound sets it from the store, SoundToggle changes it, and showState just
 * reads it.
 */
#include "audio/sound_toggle.hpp"

#include "audio/sound_manager_script.hpp"
#include "platform/scene/builtin_components.hpp"
#include "platform/scene/runtime.hpp"
#include "platform/scene/scene_object.hpp"
#include "services/analytics.hpp"

namespace {
constexpr const char* kSoundKey = "sound";
}

void SoundToggleButton::bind(Binder& b) {
    b.sprite("soundOnImage", soundOnImage);
    b.sprite("soundOffImage", soundOffImage);
}

const OperationTable& SoundToggleButton::operations() const {
    static const OperationTable ops = {LUDO_OP(SoundToggleButton, SoundToggle)};
    return ops;
}

// Shows the flag as it stands, so the remembered choice must have been applied before this runs.
void SoundToggleButton::Start() { showState(); }

void SoundToggleButton::SoundToggle() {
    Runtime& rt = runtime();
    rt.soundOn = !rt.soundOn;
    rt.settings().setString(kSoundKey, rt.soundOn ? "on" : "off");
    showState();
    // Heard only when the press turned sound on, as a player expects.
    playCue(SoundCues::of(runtime()).buttonAudioSource);
    // Reporting is optional: without an analytics instance the switch has already taken full
    // effect.
    if (Analytics* analytics = Analytics::Instance(runtime()))
        analytics->LogAnalytics("Sound_Toggle", {{"Sound", std::string(rt.soundOn ? "On" : "Off")}});
}

void SoundToggleButton::showState() {
    // An object without an image still works as a switch; just the picture is missing.
    if (Image* image = gameObject().image) image->sprite = runtime().soundOn ? soundOnImage : soundOffImage;
}

void applyRememberedSound(Runtime& runtime) {
    SettingsStore& store = runtime.settings();
    // Anything but "off" is sound on: a damaged value never leaves a player without sound.
    runtime.soundOn = !(store.hasKey(kSoundKey) && store.getString(kSoundKey) == "off");
}
