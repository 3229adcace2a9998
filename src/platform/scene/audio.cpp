#include "platform/scene/audio.hpp"

#include "platform/scene/runtime.hpp"
#include "platform/scene/scene_object.hpp"

void AudioSource::play() {
    // Sound off: nothing starts, and nothing else changes.
    if (runtime().soundOn) runtime().audio().play(*this);
}

void AudioSource::Start() {
    if (playOnAwake) play();
}

void AudioSource::OnDestroy() { runtime().audio().release(*this); }
