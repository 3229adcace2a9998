#pragma once
#include "platform/scene/audio.hpp"

class Runtime;

// Sound through the page's Web Audio: one voice per audio source, so a cue played again
// restarts while different cues mix. Browsers keep sound locked until the first tap; cues
// started before that are silent. Without Web Audio the game runs silent and says so once.
class WebAudio : public AudioBackend {
public:
    Runtime* runtime = nullptr;
    void play(const AudioSource& source) override;
    void release(const AudioSource& source) override;

private:
    bool checked_ = false;
    bool available_ = false;
};
