#include "headless_session.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "../frame_clock.hpp"
#include "../runtime.hpp"
#include "../services/push_client.hpp"
#include "../scene_object.hpp"
#include "../demo_components.hpp"

HeadlessSession::HeadlessSession(HeadlessOptions options, const GameHooks& hooks,
                                 std::ostream& transcriptOut)
    : options_(std::move(options)), transcript_(transcriptOut) {
    if (hooks.resetClassState) hooks.resetClassState();
    RuntimeOptions ro{options_.assetDir, options_.dataDir, options_.seed};
    runtime_ = std::make_unique<Runtime>(ro, audio_);
    Runtime& rt = *runtime_;
    rt.transcript = &transcript_;
    audio_.runtime = &rt;
    rt.devLog().listener = [&rt](std::string_view line) {
        rt.recordText("log", "text", line);
    };
    rt.urlOpener = [&rt](const std::string& url) { rt.recordText("open", "url", url); };
    rt.setSettings(std::make_unique<FileSettingsStore>(options_.dataDir + "/settings.json", rt.devLog()));
    for (int v : options_.dice) rt.random().scripted->push_back(v);
    registerDemoComponents(rt);
    if (hooks.registerComponents) hooks.registerComponents(rt);
    if (options_.autoplay && hooks.makeAutoplayer) autoplay_ = hooks.makeAutoplayer();
    if (options_.scene.empty()) options_.scene = hooks.firstScene;
}

HeadlessSession::~HeadlessSession() = default;

bool HeadlessSession::start(std::string& error) {
    if (runtime_->loadSceneNow(options_.scene, error)) return true;
    runtime_->Log("scene load refused: " + error);
    return false;
}

bool HeadlessSession::finished() const { return runtime_->quitRequested(); }

void HeadlessSession::step() {
    ++frame_;
    runtime_->runFrame(time());
    if (autoplay_ && !finished()) autoplay_->afterFrame(*runtime_);
    if (afterFrame) afterFrame(*runtime_);
}

std::uint64_t HeadlessSession::skipTarget(std::uint64_t lastFrame) {
    if (options_.frameByFrame || !runtime_->nothingButMoves()) return frame_;
    const double fps = options_.fps;
    const double lastTime = static_cast<double>(lastFrame) / fps;
    double due = runtime_->nextDue();
    if (autoplay_) due = std::min(due, autoplay_->nextDue(*runtime_));
    // Nothing to look for when not even the last frame reaches the earliest entry; else the
    // frame before the first one the scheduler would run it in, by its own test.
    std::uint64_t limit = lastFrame;
    if (Scheduler::reached(due, lastTime)) {
        limit = firstFrameWhere(frame_, due, fps, [&](std::uint64_t k) {
                    return Scheduler::reached(due, static_cast<double>(k) / fps);
                }) - 1;
    }
    if (limit <= frame_) return frame_;
    return runtime_->canSkipFrames() ? limit : runtime_->lastFrameOfLoneMove(frame_, fps, limit);
}

void HeadlessSession::runUntil(double target) {
    if (PushClient* push = runtime_->existingPush()) {
        // The clock runs far ahead of real time: a look at the push inbox that found nothing
        // stands for a millisecond, and for no longer than until the next command.
        push->outsideMayHaveChanged();
        push->trustQuietLooksFor(std::chrono::milliseconds(1));
    }
    const double fps = options_.fps;
    // The last frame at or before the target, by the same test frame by frame would use.
    const std::uint64_t last = firstFrameWhere(frame_, target, fps, [&](std::uint64_t f) {
        return !Scheduler::reached(static_cast<double>(f) / fps, target);
    }) - 1;
    while (!finished() && frame_ < last) {
        std::uint64_t skipTo = skipTarget(last);
        if (skipTo > frame_) {
            frame_ = skipTo;
            runtime_->glideTo(time());
        }
        if (frame_ < last) step();
    }
}

void HeadlessSession::wait(double seconds) {
    scriptTime_ += seconds;
    runUntil(scriptTime_);
}

bool HeadlessSession::tap(const std::string& name) { return runtime_->tapByName(name); }

void HeadlessSession::back() {
    runtime_->setBackKey(true, false);
    step();
    runtime_->setBackKey(false, true);
    step();
    scriptTime_ = std::max(scriptTime_, time());
}

void HeadlessSession::state() { runtime_->record("state", runtime_->stateRecord()); }

void HeadlessSession::quit() { runtime_->Quit(); }

void HeadlessSession::run(const ScriptCommand& cmd) {
    if (finished()) return;
    switch (cmd.kind) {
        case ScriptCommand::Kind::Wait: wait(cmd.seconds); break;
        case ScriptCommand::Kind::Tap: tap(cmd.name); break;
        case ScriptCommand::Kind::Back: back(); break;
        case ScriptCommand::Kind::State: state(); break;
        case ScriptCommand::Kind::Quit: quit(); break;
    }
}
