#pragma once
#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/scene/audio.hpp"

class DevLog;

// Sound through SDL2_mixer. Every audio source has a mixer channel of its own, so a cue played
// again restarts on its channel instead of piling up, while different cues mix. Every clip is
// loaded once, at start. Without a sound device the game plays silent and says so once.
class MixerAudio : public AudioBackend {
public:
    MixerAudio() = default;
    ~MixerAudio() override;
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    // Opens the sound device, if there is one, and loads every .ogg in `soundDir`. False with the
    // message naming the file when a clip cannot be read, with or without a device (a silent run
    // still refuses a broken installation).
    bool start(const std::string& soundDir, DevLog& log, std::string& error);

    void play(const AudioSource& source) override;
    void release(const AudioSource& source) override;

    bool silent() const { return !open_; }
    // The channel a source plays on, or -1 (tests).
    int channelOf(const AudioSource& source) const;

private:
    int channelFor(std::uint64_t sourceId);

    bool open_ = false;
    bool audioSubsystem_ = false;
    DevLog* log_ = nullptr;
    std::map<std::string, Mix_Chunk*> clips_;
    std::unordered_map<std::uint64_t, int> channels_;
    std::vector<int> freeChannels_;
    int allocated_ = 0;
    bool reportedMissingClip_ = false;
};
