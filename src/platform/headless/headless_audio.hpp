#pragma once
#include <string>
#include <unordered_map>

#include "platform/scene/audio.hpp"

class Runtime;
class Transcript;

// Sound headless: each cue that starts is a transcript record.
class HeadlessAudio : public AudioBackend {
public:
    Runtime* runtime = nullptr;
    Transcript* transcript = nullptr;
    void play(const AudioSource& source) override;

private:
    // Each cue's record, made the first time it sounds: a match starts a few cues hundreds of
    // times.
    std::unordered_map<std::string, std::string> records_;
};
