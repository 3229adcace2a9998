#include "headless_audio.hpp"

#include "../runtime.hpp"

void HeadlessAudio::play(const AudioSource& source) {
    if (runtime) runtime->recordText("sound", "cue", source.clip.name);
}
