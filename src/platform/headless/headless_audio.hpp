#pragma once
#include "platform/scene/audio.hpp"

class Runtime;

// Sound headless: each cue that starts is a transcript record.
class HeadlessAudio : public AudioBackend {
public:
    Runtime* runtime = nullptr;
    void play(const AudioSource& source) override;
};
