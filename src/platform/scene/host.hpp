#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "platform/io/queue_storage.hpp"
#include "platform/io/save_slot.hpp"
#include "platform/io/settings_store.hpp"
#include "platform/scene/audio.hpp"

class DevLog;
class PushService;
class Transcript;

// What a backend gives the runtime: where sound, every kept store, addresses outside the game
// and the records of a run really go. The headless run (headless/headless_session), the window
// (sdl/window_session) and the web page (web/web_run) each implement it once; a host that keeps
// files in a data folder builds on FileHost (host/file_host.hpp), which names every file there.
// host/reference_host.hpp is the whole contract as a checklist for a new backend.
//
// The other half of the contract is the frame loop: the backend feeds the runtime its input
// (Runtime::pressAt, a tap by name, the back key through host/back_key.hpp) and hands its wall
// clock to a FrameLoop (host/frame_loop.hpp), which moves the clock and says when to draw
// (DisplayEffects::build) and when to wake.
class Host {
public:
    virtual ~Host() = default;
    // Where cues are played: the mixer, Web Audio, the transcript.
    virtual AudioBackend& audio() = 0;

    // --- The stores, each asked for once by the runtime or a service client.
    // The store settings are kept in between runs: a file in the data folder, local storage.
    virtual std::unique_ptr<SettingsStore> settingsStore(DevLog& log) = 0;
    // Where the match in progress is kept beside the settings: a file in the data folder, local
    // storage; in memory unless the backend keeps it.
    virtual std::unique_ptr<SaveSlot> savedMatchSlot() { return std::make_unique<MemorySaveSlot>(); }
    // Where analytics events wait until they are sent: a file in the data folder, local storage;
    // null: they are kept nowhere (the event records still tell of them).
    virtual std::unique_ptr<QueueStorage> analyticsQueue() { return nullptr; }
    // Where push messages come from: the folder of the local inbox (push/ of the data folder),
    // or the platform's own push service (the browser's); neither: none arrive.
    virtual std::string pushFolder() { return {}; }
    virtual PushService* pushService() { return nullptr; }

    // Opens an address outside the game: the desktop's opener, a new tab, a transcript record.
    virtual void openUrl(const std::string& url, DevLog& log) = 0;
    // Where the run's records go (the headless transcript), or null when nobody keeps them.
    virtual Transcript* transcript() { return nullptr; }
    // A line of the developer log, besides standard error (the transcript keeps them).
    virtual void logLine(std::string_view /*line*/) {}
    // Each analytics event as it is queued, for a person to see (the web page hands them to the
    // browser's console).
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
