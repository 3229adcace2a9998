#include "platform/headless/headless_audio.hpp"

#include "platform/scene/runtime.hpp"

void HeadlessAudio::play(const AudioSource& source) {
    if (runtime) runtime->recordText("sound", "cue", source.clip.name);
}
