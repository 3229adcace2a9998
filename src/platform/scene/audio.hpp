#pragma once
#include <cstdint>

#include "platform/scene/binder.hpp"
#include "platform/scene/component.hpp"

class AudioSource;

// Where sound really goes: the mixer in the window, the transcript headless.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Starts the source's clip; a source still sounding starts again from the beginning.
    virtual void play(const AudioSource& source) = 0;
    // The source is going away: stop whatever it plays.
    virtual void release(const AudioSource& /*source*/) {}
};

// A source of one clip on an object. Playing it while it still sounds restarts it, so a cue
// never overlaps itself; different sources mix.
class AudioSource : public Component {
public:
    SoundClip clip;
    bool playOnAwake = false;
    bool loop = false;
    float volume = 1;

    void play();
    void Start() override;
    void OnDestroy() override;
    std::uint64_t sourceId() const { return reinterpret_cast<std::uintptr_t>(this); }
};
