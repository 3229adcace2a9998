/*
 * Ties each cue's clip to the session pointer that plays it through one table, kCues, which
 * binding, waking and destruction all walk. The clips must be bound before Awake runs, because it
 * hands them to the new sources there and then. Code that plays a cue reads the pointers in
 * SoundCues, which belong to the session and so have to be cleared when the bank's sources go.
 */
#include "audio/sound_manager_script.hpp"

#include "platform/scene/runtime.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/services/services.hpp"

namespace {
// The cues in the order the bank makes their sources: the clip field and its published source.
struct CueSlot {
    const char* clipField;
    // Pointers to members, not to objects: they are applied to whichever bank or cue set is at
    // hand.
    SoundClip SoundManagerScript::*clip;
    AudioSource* SoundCues::*source;
};
const CueSlot kCues[] = {
    {"buttonAudioClip", &SoundManagerScript::buttonAudioClip, &SoundCues::buttonAudioSource},
    {"dismissalAudioClip", &SoundManagerScript::dismissalAudioClip, &SoundCues::dismissalAudioSource},
    {"diceAudioClip", &SoundManagerScript::diceAudioClip, &SoundCues::diceAudioSource},
    {"winAudioClip", &SoundManagerScript::winAudioClip, &SoundCues::winAudioSource},
    {"safeHouseAudioClip", &SoundManagerScript::safeHouseAudioClip, &SoundCues::safeHouseAudioSource},
    {"playerAudioClip", &SoundManagerScript::playerAudioClip, &SoundCues::playerAudioSource},
};
}  // namespace

SoundCues& SoundCues::of(Runtime& runtime) { return runtime.services().session<SoundCues>(); }

void SoundManagerScript::bind(Binder& b) {
    for (const CueSlot& cue : kCues) b.clip(cue.clipField, this->*cue.clip);
}

void SoundManagerScript::Awake() {
    SoundCues& cues = SoundCues::of(runtime());
    // Overwrites whatever an earlier bank published, without touching that bank's sources.
    for (const CueSlot& cue : kCues) cues.*cue.source = AddAudio(this->*cue.clip, false, false, 1.0f);
}

void SoundManagerScript::OnDestroy() {
    // The sources go with the bank's object; a reference still naming one of them would dangle.
    SoundCues& cues = SoundCues::of(runtime());
    for (const CueSlot& cue : kCues) {
        AudioSource*& source = cues.*cue.source;
        // A bank that woke later may already have replaced the pointer; its source sits on another
        // object and has to stay published.
        if (source && &source->gameObject() == &gameObject()) source = nullptr;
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
