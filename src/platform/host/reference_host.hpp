#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/host/frame_loop.hpp"
#include "platform/host/game_session.hpp"

// The whole contract of a backend as one compilable checklist: what a fourth backend (a phone's
// own, a console's) must supply, each piece a stub that does the least a backend may do. Copy
// it, fill in each stub with the platform's own, and the game runs there as it runs in the window
// and the page. The headless run, the window and the page are the worked examples.
//
// It does run as it stands: a game on it plays on a wall clock the caller hands it, with the
// picture counted instead of drawn (a test drives it so).
class ReferenceHost : public Host {
public:
    ReferenceHost(SessionOptions options, const GameHooks& hooks);
    ~ReferenceHost() override;

    // --- 1. The Host: where everything outside the game goes.
    // Cues: a backend plays AudioSource::clip (a file under sounds/) at its volume; here, none.
    AudioBackend& audio() override { return silence_; }
    // The stores, each asked for once as the session starts. A backend with files builds on
    // FileHost instead, which names each file in its data folder; one with a key-value store
    // keeps each under a key of its own (the page's local storage). Here all live in memory.
    std::unique_ptr<SettingsStore> settingsStore(DevLog&) override {
        return std::make_unique<MemorySettingsStore>();
    }
    std::unique_ptr<SaveSlot> savedMatchSlot() override { return std::make_unique<MemorySaveSlot>(); }
    std::unique_ptr<QueueStorage> analyticsQueue() override { return nullptr; }  // not kept
    std::string pushFolder() override { return {}; }                             // no inbox
    PushService* pushService() override { return nullptr; }                      // no service
    // An address outside the game (the store page, an advert's): the platform's opener.
    void openUrl(const std::string& url, DevLog& log) override;
    // The run's records (a backend for tests keeps them) and the log: none kept here.
    Transcript* transcript() override { return nullptr; }
    void logLine(std::string_view) override {}
    void analyticsLine(const std::string&) override {}

    // --- 2. Starting: the first scene built from assets/, or false with why.
    bool start(std::string& error) { return session_.start(error); }

    // --- 3. Input, as it comes, between turns of the loop.
    // A contact lifted at a point of the scene (540 by 960 units): a backend sends its pointers
    // through a TapFilter and the scene's letterbox first, as the window does.
    void tap(float x, float y);
    // The back key: down()/up() where the platform tells both, press() where it tells a press.
    BackKey& backKey() { return loop_.backKey(); }

    // --- 4. One turn of the loop at wall time `wall` (seconds, never going back): the frames
    // that must run, the picture drawn when it changed, and the wall time to wake at when no
    // input comes (the next screen refresh while busy; infinity: sleep until input).
    double turn(double wall);

    // Whether the game asked to quit: the backend closes.
    bool finished() const { return session_.finished(); }
    GameSession& session() { return session_; }
    std::uint64_t picturesDrawn() const { return drawn_; }

private:
    // Paints each entry of the list (DrawList: pictures, texts, fills, in order) scaled into the
    // screen's letterbox; here the pictures are counted.
    void draw(const DrawList& list);

    struct Silence : AudioBackend {
        void play(const AudioSource&) override {}
    } silence_;
    GameSession session_;
    FrameLoop loop_;
    std::uint64_t drawn_ = 0;
};
