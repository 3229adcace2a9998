/*
 * Records each cue in the runtime, then hands it to the page if Web Audio is there, which is asked
 * once, at the first play.
 */
#include "platform/web/web_audio.hpp"

#include <nlohmann/json.hpp>

#include "platform/scene/runtime.hpp"
#include "platform/web/js_bridge.hpp"

namespace {
int voiceOf(const AudioSource& source) { return static_cast<int>(source.sourceId()); }
}  // namespace

void WebAudio::play(const AudioSource& source) {
    if (!runtime) return;
    runtime->record("sound", {{"cue", source.clip.name}});
    if (!checked_) {
        checked_ = true;
        available_ = ludo_js_audio_available() != 0;
        if (!available_) runtime->log("audio: this browser has no Web Audio; the game runs silent");
    }
    // An empty clip is still recorded above, but starts no voice.
    if (available_ && !source.clip.empty())
        ludo_js_play(voiceOf(source), source.clip.name.c_str(), source.volume, source.loop ? 1 : 0);
}

void WebAudio::release(const AudioSource& source) {
    // Before the first play available_ is still false, so nothing is sent.
    if (available_) ludo_js_stop(voiceOf(source));
}
