#include "platform/headless/headless_session.hpp"

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>

#include "platform/services/push_client.hpp"

HeadlessSession::HeadlessSession(HeadlessOptions options, const GameHooks& hooks, std::ostream& transcriptOut)
    : transcript_(transcriptOut) {
    keepFilesIn(options.dataDir);
    session_ = std::make_unique<GameSession>(std::move(options), *this, hooks);
    audio_.runtime = &session_->runtime();
    audio_.transcript = &transcript_;
    session_->afterFrame = [this](Runtime& rt) {
        if (afterFrame) afterFrame(rt);
    };
}

HeadlessSession::~HeadlessSession() = default;

void HeadlessSession::openUrl(const std::string& url, DevLog&) {
    session_->runtime().recordText("open", "url", url);
}

void HeadlessSession::logLine(std::string_view line) {
    // The first lines may come while the session is still being made (a settings file refused).
    if (session_)
        session_->runtime().recordText("log", "text", line);
    else
        transcript_.recordText(0, "log", "text", line);
}

void HeadlessSession::wait(double seconds) {
    if (PushClient* push = session_->services().existingPush()) {
        // The clock runs far ahead of real time: a poll of the push inbox that found nothing
        // stands for a millisecond, and for no longer than until the next command.
        push->outsideMayHaveChanged();
        push->trustQuietPollsFor(std::chrono::milliseconds(1));
    }
    scriptTime_ += seconds;
    session_->stepper().runUntil(scriptTime_);
}

bool HeadlessSession::tap(const std::string& name) { return session_->runtime().tapByName(name); }

void HeadlessSession::back() {
    // Held down in the next frame, released in the one after, as a key press is.
    back_.press();
    for (int frames = 0; frames < 2 && back_.wantsFrame(); ++frames) {
        back_.feed(session_->runtime());
        session_->stepper().step();
    }
    scriptTime_ = std::max(scriptTime_, time());
}

void HeadlessSession::state() { runtime().record("state", runtime().stateRecord()); }

void HeadlessSession::quit() { runtime().quit(); }

void HeadlessSession::run(const ScriptCommand& cmd) {
    // Once the game has quit, the remaining commands of the script do nothing.
    if (finished()) return;
    switch (cmd.kind) {
        case ScriptCommand::Kind::Wait:
            wait(cmd.seconds);
            break;
        case ScriptCommand::Kind::Tap:
            tap(cmd.name);
            break;
        case ScriptCommand::Kind::Back:
            back();
            break;
        case ScriptCommand::Kind::State:
            state();
            break;
        case ScriptCommand::Kind::Quit:
            quit();
            break;
    }
}
