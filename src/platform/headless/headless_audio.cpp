/*
 * Turns each cue that starts into a transcript record stamped with the runtime's time; until both
 * pointers are set, a cue leaves no record.
 */
#include "platform/headless/headless_audio.hpp"

#include "platform/io/transcript.hpp"
#include "platform/scene/runtime.hpp"

void HeadlessAudio::play(const AudioSource& source) {
    if (!runtime || !transcript) return;
    auto record = records_.find(source.clip.name);
    if (record == records_.end())
        record =
            records_.emplace(source.clip.name, Transcript::madeText("sound", "cue", source.clip.name)).first;
    transcript->recordMade(runtime->now(), record->second);
}
