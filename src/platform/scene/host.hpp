#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "platform/io/save_slot.hpp"
#include "platform/io/settings_store.hpp"
#include "platform/scene/audio.hpp"

class DevLog;
class Transcript;

// What a backend gives the runtime: where sound, kept settings, addresses outside the game and
// the records of a run really go. The headless run (headless/headless_session), the window
// (sdl/window_session) and the web page (web/web_run) each implement it once.
//
// The other half of the contract is the frame loop, the backend's own: it feeds the runtime its
// input (Runtime::pressAt, Runtime::setBackKey, a tap by name), moves the clock with a
// FrameStepper (clock/frame_stepper.hpp), and draws buildDrawList(runtime) whenever
// Runtime::changeCount() has moved since it last drew.
class Host {
public:
    virtual ~Host() = default;
    // Where cues are played: the mixer, Web Audio, the transcript.
    virtual AudioBackend& audio() = 0;
    // The store settings are kept in between runs: a file in the data folder, local storage.
    virtual std::unique_ptr<SettingsStore> settingsStore(DevLog& log) = 0;
    // Where the match in progress is kept beside the settings: a file in the data folder, local
    // storage; in memory unless the backend keeps it.
    virtual std::unique_ptr<SaveSlot> savedMatchSlot() { return std::make_unique<MemorySaveSlot>(); }
    // Opens an address outside the game: the desktop's opener, a new tab, a transcript record.
    virtual void openUrl(const std::string& url, DevLog& log) = 0;
    // Where the run's records go (the headless transcript), or null when nobody keeps them.
    virtual Transcript* transcript() { return nullptr; }
    // A line of the developer log, besides standard error (the transcript keeps them).
    virtual void logLine(std::string_view /*line*/) {}
    // Where the analytics client's kept lines go when the run has no data folder for its file
    // (the web page hands them to the browser's console).
    virtual void analyticsLine(const std::string& /*line*/) {}
};

// A host that keeps nothing and plays nothing: for tests, fuzzing and tools.
class QuietHost : public Host {
public:
    QuietHost() : audio_(&silence_) {}
    explicit QuietHost(AudioBackend& audio) : audio_(&audio) {}
    AudioBackend& audio() override { return *audio_; }
    std::unique_ptr<SettingsStore> settingsStore(DevLog&) override {
        return std::make_unique<MemorySettingsStore>();
    }
    void openUrl(const std::string&, DevLog&) override {}

private:
    struct Silence : AudioBackend {
        void play(const AudioSource&) override {}
    } silence_;
    AudioBackend* audio_;
};
