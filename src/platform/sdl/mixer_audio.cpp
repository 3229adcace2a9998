/*
 * Loads a folder of Ogg sounds into memory once, then plays them by clip name for audio sources. A
 * source gets a mixer channel of its own at its first play and keeps it until release(), so
 * sources don't cut each other off. Without an audio device start() can still succeed, and play()
 * then does nothing.
 */
#include "platform/sdl/mixer_audio.hpp"

#include <algorithm>
#include <cmath>

#include "platform/io/dev_log.hpp"
#include "platform/sdl/asset_check.hpp"

namespace {
std::string clipName(const std::string& file) {
    std::size_t slash = file.find_last_of('/');
    std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
    // Relies on the extension filter in start(): "a/dice.ogg" becomes "dice.ogg", 8 characters, of
    // which the first 4 are kept.
    return base.substr(0, base.size() - 4);  // without ".ogg"
}
}  // namespace

MixerAudio::~MixerAudio() {
    // Channels fall silent before the chunks they read are freed, and the device closes after
    // that. Clips loaded before a failed start() are freed here too.
    if (open_) Mix_HaltChannel(-1);
    for (auto& [name, chunk] : clips_) Mix_FreeChunk(chunk);
    if (open_) Mix_CloseAudio();
    if (audioSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool MixerAudio::start(const std::string& soundDir, DevLog& log, std::string& error) {
    log_ = &log;
    std::string why;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = SDL_GetError();
    } else {
        audioSubsystem_ = true;
        if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0)
            open_ = true;
        else
            why = Mix_GetError();
    }
    if (!open_) log.log("sound: no audio device (" + why + "); the game plays silent");

    // Every file is checked whole, with or without a device: a sound file cut short is broken,
    // not a shorter sound, and a broken file is refused whether or not it can be heard.
    std::vector<std::string> files;
    if (!asset_check::listFiles(soundDir, ".ogg", files, error)) return false;
    for (const std::string& file : files) {
        if (!asset_check::checkOgg(file, error)) return false;
        if (!open_) continue;
        Mix_Chunk* chunk = Mix_LoadWAV(file.c_str());
        if (!chunk) {
            error = file + ": not a usable sound (" + Mix_GetError() + ")";
            return false;
        }
        clips_[clipName(file)] = chunk;
    }
    return true;
}

int MixerAudio::channelFor(std::uint64_t sourceId) {
    if (auto it = channels_.find(sourceId); it != channels_.end()) return it->second;
    int channel;
    if (!freeChannels_.empty()) {
        channel = freeChannels_.back();
        freeChannels_.pop_back();
    } else {
        // The old count is the new index: with 3 channels allocated, the source gets channel 3 and
        // the mixer grows to 4.
        channel = allocated_++;
        Mix_AllocateChannels(allocated_);
    }
    channels_[sourceId] = channel;
    return channel;
}

int MixerAudio::channelOf(const AudioSource& source) const {
    auto it = channels_.find(source.sourceId());
    return it == channels_.end() ? -1 : it->second;
}

void MixerAudio::play(const AudioSource& source) {
    if (!open_ || source.clip.empty()) return;
    auto clip = clips_.find(source.clip.name);
    if (clip == clips_.end()) {
        // One flag serves all names, so only the first missing clip is logged.
        if (!reportedMissingClip_ && log_)
            log_->log("sound: no clip '" + source.clip.name + "' was loaded at start");
        reportedMissingClip_ = true;
        return;
    }
    int channel = channelFor(source.sourceId());
    // A volume of 0.5 gives 64 of 128; values outside 0 to 1 are clamped.
    Mix_Volume(channel,
               static_cast<int>(std::lround(std::clamp(source.volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    // Playing on a channel that still sounds stops what it played: the cue starts again.
    Mix_PlayChannel(channel, clip->second, source.loop ? -1 : 0);
}

void MixerAudio::release(const AudioSource& source) {
    auto it = channels_.find(source.sourceId());
    if (it == channels_.end()) return;
    // Halted before it is handed on, so the next source doesn't inherit a looping sound.
    if (open_) Mix_HaltChannel(it->second);
    freeChannels_.push_back(it->second);
    channels_.erase(it);
}
