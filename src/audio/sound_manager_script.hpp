#pragma once
#include "platform/scene/audio.hpp"
#include "platform/scene/component.hpp"

class Runtime;

// The six cue sources of the session, as the sound bank publishes them, so any code can play a
// cue without holding the bank. Each scene that plays cues has its own bank; the references point
// at the last one to wake.
struct SoundCues {
    AudioSource* buttonAudioSource = nullptr;
    AudioSource* dismissalAudioSource = nullptr;
    AudioSource* diceAudioSource = nullptr;
    AudioSource* winAudioSource = nullptr;
    AudioSource* safeHouseAudioSource = nullptr;
    AudioSource* playerAudioSource = nullptr;

    static SoundCues& of(Runtime& runtime);
};

// The sound bank: turns the six clips its scene assigns into six one-shot audio sources when it
// wakes, and publishes them in its session's SoundCues.
class SoundManagerScript : public Component {
public:
    SoundClip buttonAudioClip;
    SoundClip dismissalAudioClip;
    SoundClip diceAudioClip;
    SoundClip winAudioClip;
    SoundClip safeHouseAudioClip;
    SoundClip playerAudioClip;

    void bind(Binder& b) override;
    void Awake() override;
    void OnDestroy() override;

    // Attaches a new source to the bank's object, set up in the order clip, play-on-creation,
    // loop, volume (0 to 1).
    AudioSource* AddAudio(const SoundClip& clip, bool playOnAwake, bool loop, float volume);
};

// Starts a cue; a scene without a bank stays silent instead of failing.
inline void playCue(AudioSource* source) {
    if (source) source->play();
}
