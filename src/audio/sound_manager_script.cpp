#include "audio/sound_manager_script.hpp"

#include "platform/scene/scene_object.hpp"

namespace {
// The cues in the order the bank makes their sources: the clip field and its published source.
struct CueSlot {
    const char* clipField;
    SoundClip SoundManagerScript::*clip;
    AudioSource** source;
};
const CueSlot kCues[] = {
    {"buttonAudioClip", &SoundManagerScript::buttonAudioClip, &SoundManagerScript::buttonAudioSource},
    {"dismissalAudioClip", &SoundManagerScript::dismissalAudioClip,
     &SoundManagerScript::dismissalAudioSource},
    {"diceAudioClip", &SoundManagerScript::diceAudioClip, &SoundManagerScript::diceAudioSource},
    {"winAudioClip", &SoundManagerScript::winAudioClip, &SoundManagerScript::winAudioSource},
    {"safeHouseAudioClip", &SoundManagerScript::safeHouseAudioClip,
     &SoundManagerScript::safeHouseAudioSource},
    {"playerAudioClip", &SoundManagerScript::playerAudioClip, &SoundManagerScript::playerAudioSource},
};
}  // namespace

void SoundManagerScript::bind(Binder& b) {
    for (const CueSlot& cue : kCues) b.clip(cue.clipField, this->*cue.clip);
}

void SoundManagerScript::Awake() {
    for (const CueSlot& cue : kCues) *cue.source = AddAudio(this->*cue.clip, false, false, 1.0f);
}

void SoundManagerScript::OnDestroy() {
    // The sources go with the bank's object; a reference still naming one of them would dangle.
    for (const CueSlot& cue : kCues) {
        AudioSource* source = *cue.source;
        if (source && &source->gameObject() == &gameObject()) *cue.source = nullptr;
    }
}

AudioSource* SoundManagerScript::AddAudio(const SoundClip& clip, bool playOnAwake, bool loop, float volume) {
    AudioSource& source = gameObject().addComponent<AudioSource>();
    source.clip = clip;
    source.playOnAwake = playOnAwake;
    source.loop = loop;
    source.volume = volume;
    return &source;
}
