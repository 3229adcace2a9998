/*
 * Passes playing and releasing to the runtime's audio; Start plays when playOnAwake is set.
 */
#include "audio.hpp"

#include "runtime.hpp"
#include "scene_object.hpp"

void AudioSource::Play() { runtime().audio().play(*this); }

void AudioSource::Start() {
    if (playOnAwake) Play();
}

void AudioSource::OnDestroy() { runtime().audio().release(*this); }
