#pragma once
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "platform/headless/headless_audio.hpp"
#include "platform/headless/script.hpp"
#include "platform/host/back_key.hpp"
#include "platform/host/file_host.hpp"
#include "platform/host/game_session.hpp"
#include "platform/io/transcript.hpp"

struct HeadlessOptions : SessionOptions {
    std::string dataDir;  // where the run keeps its files; empty: nowhere (all in memory)
};

// One headless run of the game: the session on a virtual clock that only the script's waits
// move, its transcript, and the script commands. The command-line run and the tests both drive
// the game through it. As a host it keeps its stores in the data folder, writes every sound, log
// line and opened address as a transcript record, and plays nothing.
class HeadlessSession : public FileHost {
public:
    HeadlessSession(HeadlessOptions options, const GameHooks& hooks, std::ostream& transcriptOut);
    ~HeadlessSession() override;

    // Loads the first scene; false with the reason when its file is refused.
    bool start(std::string& error) { return session_->start(error); }

    void run(const ScriptCommand& command);
    void wait(double seconds);
    bool tap(const std::string& name);
    void back();
    void state();
    void quit();

    Runtime& runtime() { return session_->runtime(); }
    Services& services() { return session_->services(); }
    double time() const { return session_->stepper().time(); }
    // The clock's stepper, for tests that move it as the window does, by a wall clock.
    FrameStepper& stepper() { return session_->stepper(); }
    bool finished() const { return session_->finished(); }
    // Called after every frame that runs (tests check invariants here).
    std::function<void(Runtime&)> afterFrame;

    // --- Host
    AudioBackend& audio() override { return audio_; }
    void openUrl(const std::string& url, DevLog& log) override;
    Transcript* transcript() override { return &transcript_; }
    void logLine(std::string_view line) override;

private:
    Transcript transcript_;
    HeadlessAudio audio_;
    std::unique_ptr<GameSession> session_;
    BackKey back_;
    double scriptTime_ = 0;
};
