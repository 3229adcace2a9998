#include "platform/web/web_run.hpp"

#include <emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/host/frame_loop.hpp"
#include "platform/host/game_session.hpp"
#include "platform/host/run_options.hpp"
#include "platform/host/screen_fit.hpp"
#include "platform/host/tap_filter.hpp"
#include "platform/io/transcript.hpp"
#include "platform/scene/builtin_components.hpp"
#include "platform/scene/draw_list.hpp"
#include "platform/scene/runtime.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/services/house_ads.hpp"
#include "platform/services/push_client.hpp"
#include "platform/services/services.hpp"
#include "platform/web/app_bridge.hpp"
#include "platform/web/canvas_drawer.hpp"
#include "platform/web/js_bridge.hpp"
#include "platform/web/local_storage_queue.hpp"
#include "platform/web/local_storage_save_slot.hpp"
#include "platform/web/local_storage_settings.hpp"
#include "platform/web/web_audio.hpp"
#include "platform/web/web_push_service.hpp"

namespace {
// Where the packed assets are mounted in the page's file system. The page keeps no files of its
// own: its stores live in local storage, and push messages come from the browser's service.
constexpr const char* kAssetDir = "/assets";
// The game's clock runs in the frame stepper's fixed steps, as in the headless run: every delayed
// call, routine, tween and contact happens in the same step whatever the screen's frame rate. A
// drawn frame runs as many steps as real time has passed since the one before, so a slow phone
// shows fewer frames, never a slower game. This is the most real time one drawn frame catches
// up: a page in the background gets no frames, and the game should pause there rather than leap
// ahead when it comes back.
constexpr double kMaxCatchUp = 0.25;
// Drawn frames are no closer than a screen's refresh, also while fast-forward runs the game's
// clock faster than its frame rate counts.
constexpr double kScreenRefresh = 1.0 / 60;
// The pictures are painted at twice their scene size (tools/make_assets.py). A screen within a
// few percent of that (a 1080-pixel-wide phone) draws the scene at exactly that scale, a pixel or
// two short of filling its width: every picture is then decoded as it is, with no resizing, which
// on a slow phone's processor costs more than the decoding itself.
constexpr double kPictureScale = 2;
constexpr double kSnapToPictures = 1.03;
// The scene of a match: the screen is kept on while it runs, as the phone is passed around.
constexpr const char* kBoardScene = "Ludo";

std::string takeText(char* text) {
    std::string out = text ? text : "";
    std::free(text);
    return out;
}

// One game in one page: the runtime on the virtual clock that the page's animation frames
// advance, the page's input turned into the runtime's, and each frame drawn onto the canvas.
// As a host it keeps settings and the match in progress in local storage, hands analytics lines to the
// console, opens addresses in a new tab, and keeps the transcript only when the address asks for it.
class WebGame : public Host {
public:
    explicit WebGame(const GameHooks& hooks) : hooks_(hooks), transcript_(transcriptOut_) {}

    // --- Host
    AudioBackend& audio() override { return audio_; }
    std::unique_ptr<SettingsStore> settingsStore(DevLog& log) override {
        return std::make_unique<LocalStorageSettingsStore>(log);
    }
    std::unique_ptr<SaveSlot> savedMatchSlot() override {
        return std::make_unique<LocalStorageSaveSlot>("ludo.match");
    }
    std::unique_ptr<QueueStorage> analyticsQueue() override {
        return std::make_unique<LocalStorageQueue>("ludo.analytics");
    }
    // Made when the push client first asks, by which time the runtime is there.
    PushService* pushService() override {
        if (!pushService_ && runtime_) pushService_ = std::make_unique<WebPushService>(*runtime_);
        return pushService_.get();
    }
    void openUrl(const std::string& url, DevLog&) override {
        if (runtime_) runtime_->record("open", {{"url", url}});
        ludo_js_open_url(url.c_str());
    }
    Transcript* transcript() override { return page_.transcript ? &transcript_ : nullptr; }
    void logLine(std::string_view line) override {
        if (page_.transcript)
            transcript_.record(runtime_ ? runtime_->now() : 0, "log", {{"text", std::string(line)}});
    }
    // Each analytics line also goes to the developer console, where a person debugging the page
    // looks (the queue itself is in local storage).
    void analyticsLine(const std::string& line) override { std::puts(("analytics: " + line).c_str()); }

    // Reads the page address and builds the runtime; false (with the page showing why) when the
    // address asks for something refused.
    bool configure() {
        std::string error;
        if (!parsePageQuery(takeText(ludo_js_query()), page_, error)) {
            ludo_js_fail(("This address is refused: " + error).c_str());
            return false;
        }
        SessionOptions o;
        o.assetDir = kAssetDir;
        o.seed = page_.seed;
        o.dice = page_.dice;
        o.scene = page_.scene;
        o.autoplay = page_.autoplay;
        session_ = std::make_unique<GameSession>(o, *this, hooks_);
        loop_ = std::make_unique<FrameLoop>(*session_);
        runtime_ = &session_->runtime();
        audio_.runtime = runtime_;
        return true;
    }

    // The font is ready (pictures and sounds come as the scenes need them): the first scene
    // is built, then started in a task of its own, and frames begin. On a slow phone each step
    // takes a good part of the page's thread; between them the browser gets it back (to show
    // the page's own first frame, to answer a touch). Until the scene has started no frame
    // runs and taps do nothing, as before the program ran: its clock starts with the scene.
    void begin() {
        std::string error;
        if (!session_->buildFirstScene(error)) {
            flushTranscript();
            ludo_js_fail(("The game cannot start: " + error).c_str());
            return;
        }
        emscripten_set_timeout(
            [](void* self) {
                auto* game = static_cast<WebGame*>(self);
                game->session_->startBuiltScene();
                game->begun_ = true;
                game->flushTranscript();
                game->wake();
            },
            0, this);
    }

    // Something may need frames again: input, a picture decoded, the view changed, a due time.
    void wake() {
        if (timer_) {
            emscripten_clear_timeout(timer_);
            timer_ = 0;
        }
        if (asleep_ && wokeMs_ < 0) wokeMs_ = emscripten_get_now();
        // A quit asked for still gets its frame, which tells the page: a tap is pressed as it
        // comes, so the quit may be asked outside a frame, with none on its way.
        if (begun_) requestFrame(loop_->gameTime());
    }

    void picturesReady() { wake(); }

    void resize(double width, double height, double pixelRatio) {
        // The scene fits inside the screen's safe area; its backdrop fills the rest.
        float inset[4] = {0, 0, 0, 0};  // top, right, bottom, left
        ludo_js_safe_area(inset);
        box_ = ScreenFit::fit(std::max(1.0f, static_cast<float>(width) - inset[1] - inset[3]),
                              std::max(1.0f, static_cast<float>(height) - inset[0] - inset[2]));
        box_.offsetX += inset[3];
        box_.offsetY += inset[0];
        pixelRatio_ = pixelRatio > 0 ? pixelRatio : 1;
        const double devicePixels = box_.scale * pixelRatio_;
        if (devicePixels >= kPictureScale && devicePixels < kPictureScale * kSnapToPictures) {
            box_.scale = static_cast<float>(kPictureScale / pixelRatio_);
            // Centred in the safe area (each picture's place is rounded to whole device pixels).
            const float roomX = static_cast<float>(width) - inset[1] - inset[3];
            const float roomY = static_cast<float>(height) - inset[0] - inset[2];
            box_.offsetX = inset[3] + (roomX - ScreenFit::kSceneWidth * box_.scale) / 2;
            box_.offsetY = inset[0] + (roomY - ScreenFit::kSceneHeight * box_.scale) / 2;
        }
        drawer_.setView(box_, pixelRatio_, std::round(width * pixelRatio_), std::round(height * pixelRatio_));
        viewChanged_ = true;
        preparedScene_.clear();  // the copies of its pictures are made again at the new size
        wake();
    }

    // kind: 0 down, 1 up, 2 cancelled. Points in the page's CSS pixels.
    void pointer(int kind, int id, double pageX, double pageY) {
        if (!begun_ || runtime_->quitRequested()) return;
        float x = 0, y = 0;
        box_.toScene(static_cast<float>(pageX), static_cast<float>(pageY), x, y);
        catchUp();
        if (kind == 0) {
            taps_.down(id, x, y);
        } else if (kind == 2) {
            taps_.cancel(id);
        } else if (std::optional<TapFilter::Point> at = taps_.up(id, x, y)) {
            // A tap on a bar of the letterbox is outside the scene and presses nothing.
            if (at->x >= 0 && at->x < ScreenFit::kSceneWidth && at->y >= 0 && at->y < ScreenFit::kSceneHeight)
                runtime_->pressAt(at->x, at->y);
            flushTranscript();
            // A press may open a screen where back stays in the game: the page keeps back for
            // it now, not a frame later, or a back pressed in between would leave the page.
            if (!runtime_->quitRequested()) tellPage();
        }
        wake();
    }

    void contactsLost() { taps_.reset(); }
    void back() {
        loop_->backKey().press();
        wake();
    }

    // A push message's text from the service worker.
    // Both come while the page may sleep: the clock is brought up to now first, and frames
    // wake for what they start.
    void pushArrived(const std::string& text) {
        if (!runtime_) return;
        catchUp();
        runtime_->services().push().receive(text);
        wake();
    }
    void pushToken(const std::string& token, const std::string& why) {
        if (!pushService_) return;
        catchUp();
        pushService_->answer(token, why);
        wake();
    }

    const char* state() {
        scratch_ = runtime_ ? runtime_->stateRecord().dump() : "{}";
        return scratch_.c_str();
    }

    // Where the topmost object of that name is, for tests that tap it by touch: the one with a
    // button when there is one, as a named tap picks it.
    const char* find(const std::string& name) {
        nlohmann::ordered_json out = {{"found", false}};
        const SceneObject* pick = nullptr;
        if (runtime_) {
            const auto& order = runtime_->objects();
            for (auto it = order.rbegin(); it != order.rend() && !pick; ++it)
                if (!(*it)->destroyed && (*it)->name == name && (*it)->button && (*it)->activeInHierarchy())
                    pick = *it;
            for (auto it = order.rbegin(); it != order.rend() && !pick; ++it)
                if (!(*it)->destroyed && (*it)->name == name) pick = *it;
        }
        if (pick) {
            Vec3 p = pick->position();
            out = {{"found", true},
                   {"shown", pick->activeInHierarchy()},
                   {"x", p.x},
                   {"y", p.y},
                   {"w", pick->size.w},
                   {"h", pick->size.h},
                   {"pageX", box_.offsetX + p.x * box_.scale},
                   {"pageY", box_.offsetY + p.y * box_.scale},
                   {"pressable", pick->button != nullptr && pick->button->pressable()}};
        }
        scratch_ = out.dump();
        return scratch_.c_str();
    }

    // The game's clock, which keeps pace with real time while the page sleeps.
    double time() {
        catchUp();
        return runtime_ ? runtime_->now() : 0;
    }

    // What the canvas shows, for tests (only with ?transcript): the items of the last drawn list,
    // in drawing order, and the game time that list was built at.
    const char* drawn() {
        nlohmann::json items = nlohmann::json::array();
        if (page_.transcript)
            for (const DrawItem& i : shown_)
                items.push_back({{"sprite", i.sprite},
                                 {"text", i.text},
                                 {"x", i.x},
                                 {"y", i.y},
                                 {"w", i.w},
                                 {"h", i.h},
                                 {"alpha", i.alpha}});
        scratch_ = nlohmann::json{{"t", shownAt_}, {"items", std::move(items)}}.dump();
        return scratch_.c_str();
    }

    const char* letterbox() {
        scratch_ = nlohmann::json{{"scale", box_.scale}, {"x", box_.offsetX}, {"y", box_.offsetY}}.dump();
        return scratch_.c_str();
    }

    // One frame of the game, at `ms` on the page's clock: the clock's steps up to now, then the
    // picture when it changed, then the next frame or, with nothing moving and nothing due,
    // sleep until input or the next due time.
    void frame(double ms) {
        framePending_ = false;
        Runtime& rt = *runtime_;
        if (!rt.quitRequested()) {
            advanceClock(ms);
            step();
            flushTranscript();
        }
        if (rt.quitRequested()) {
            quitTold_ = true;
            ludo_js_quit();
            return;
        }
        tellPage();
        drawIfChanged();
        scheduleNext();
    }

private:
    // Real time the game has run moved on by `seconds`: the game's clock with it, faster while
    // fast-forward asks (DisplaySettings::timeScale), then turned into the stepper's fixed steps.
    void realTimePassed(double seconds) {
        realTime_ += seconds;
        loop_->gameTimeAt(realTime_);
    }

    void advanceClock(double ms) {
        double elapsed = 0;
        if (lastMs_ >= 0 && asleep_) {
            // The real time slept passes whole (nothing could happen in it); a page hidden since
            // the wake-up gets no more than one frame's catching up.
            const double woke = wokeMs_ >= 0 ? wokeMs_ : ms;
            elapsed =
                std::max(0.0, (woke - lastMs_) / 1000.0) + std::clamp((ms - woke) / 1000.0, 0.0, kMaxCatchUp);
        } else if (lastMs_ >= 0) {
            elapsed = std::clamp((ms - lastMs_) / 1000.0, 0.0, kMaxCatchUp);
        }
        asleep_ = false;
        wokeMs_ = -1;
        lastMs_ = ms;
        realTimePassed(elapsed);
    }

    // Input (or a look at the clock) while asleep: the clock is brought up to now first, passing
    // over the frames in which nothing happened, so that what a tap starts counts from the moment
    // it came. The page stays asleep until a wake-up asks for a frame.
    void catchUp() {
        if (!asleep_ || wokeMs_ >= 0 || !runtime_) return;
        const double now = emscripten_get_now();
        realTimePassed(std::max(0.0, (now - lastMs_) / 1000.0));
        lastMs_ = now;
        step();
    }

    // Drawn only when the picture changed, and no more often than the scene's frame rate. A
    // pulsing ring or a fading token changes the picture with time alone.
    void drawIfChanged() {
        Runtime& rt = *runtime_;
        if (!viewChanged_ && !picturesPending_ && !loop_->toDraw()) return;
        const int target = rt.display().targetFrameRate;
        if (!viewChanged_ && target > 0 && lastDrawTime_ >= 0 &&
            loop_->gameTime() - lastDrawTime_ + 0.002 < 1.0 / target)
            return;
        const double builtAt = rt.now();
        DrawList list = loop_->picture();
        const bool differs = viewChanged_ || list != shown_;
        // Held while a picture it needs is on its way: the page says when one came.
        picturesPending_ = differs && !drawer_.draw(list, shown_, viewChanged_);
        // After the pictures it shows were asked for, so that those come first: the files of
        // the scene's other pictures, fetched while it plays.
        if (rt.sceneName() != preparedScene_) {
            preparedScene_ = rt.sceneName();
            drawer_.sceneLoaded(rt, list);
        }
        if (differs && !picturesPending_) {
            shown_ = std::move(list);
            shownAt_ = builtAt;
            viewChanged_ = false;
            lastDrawTime_ = loop_->gameTime();
        }
        if (!picturesPending_) loop_->shown();
    }

    // The next frame while anything moves or is about to happen, at the time it has something
    // to do; else no frames at all, and a timer for the next due time: a game waiting for a tap
    // costs nothing.
    void scheduleNext() {
        const double clock = loop_->gameTime();
        const double step = 1.0 / session_->stepper().fps();
        const double wait = session_->stepper().nextWake() - clock;  // in game time
        if ((viewChanged_ || loop_->toDraw()) && !picturesPending_) {
            requestFrame(drawSlot(), kScreenRefresh);
            return;
        }
        // The back key's press and its release come a step apart, as in the headless run.
        if (loop_->backKey().wantsFrame()) {
            requestFrame(clock + step);
            return;
        }
        if (wait <= step) {
            // Right after a drawn frame, a step due before the scene's frame rate allows the next
            // one runs with that next frame (the clock's steps are the same, only run a little
            // later in real time): what it changes could show no sooner, and a page woken for a
            // step that draws nothing costs a slow phone as much as half a drawn frame.
            requestFrame(std::max(clock + std::max(0.0, wait), drawSlot()));
            return;
        }
        asleep_ = true;
        if (std::isfinite(wait))
            timer_ = emscripten_set_timeout(
                [](void* self) {
                    auto* game = static_cast<WebGame*>(self);
                    game->timer_ = 0;
                    game->wake();
                },
                (loop_->wallAt(clock + wait) - realTime_) * 1000, this);
    }

    // The earliest game time at which drawIfChanged() draws again: the scene's frame rate allows
    // a frame every 1/target seconds (with its margin); a new view is drawn at once.
    double drawSlot() const {
        const int target = runtime_->display().targetFrameRate;
        const double clock = loop_->gameTime();
        if (viewChanged_ || target <= 0 || lastDrawTime_ < 0) return clock;
        return std::max(clock, lastDrawTime_ + 1.0 / target - 0.002);
    }

    // Asks the page for a frame at game time `at` (at once for a time passed), and no sooner
    // than `gap` seconds of real time after the last one. The page gives it from a timer at
    // that time where its canvas shows drawing as it is drawn, else in the next animation frame:
    // those come every screen refresh, and a frame that comes before its time passes over to
    // the next (drawIfChanged, runUntil).
    void requestFrame(double at, double gap = 0) {
        if (framePending_ || quitTold_) return;
        framePending_ = true;
        const double dueMs = std::max(lastMs_ + (loop_->wallAt(at) - realTime_) * 1000, lastMs_ + gap * 1000);
        ludo_js_request_frame(std::max(0.0, dueMs - emscripten_get_now()));
    }

    // The back key's next frame, else every step up to the real time reached; those in which
    // nothing is due, nothing moves and no input came do nothing, and the clock passes over them.
    void step() { loop_->runTo(realTime_); }

    // What the page does for the game as a phone app: the screen kept on during a match, and
    // the browser's back kept for the game wherever the game has a use for it. Worked out again
    // only when something changed, and not while a back press is still on its way; told every
    // frame, as the page can keep back only once it has been touched.
    void tellPage() {
        Runtime& rt = *runtime_;
        if (loop_->backKey().wantsFrame()) return;
        if (rt.changeCount() != toldChanges_) {
            toldChanges_ = rt.changeCount();
            const bool awake = rt.sceneName() == kBoardScene;
            if (awake != awake_) ludo_js_keep_awake(awake_ = awake);
            backWanted_ = backStaysInGame();
        }
        ludo_js_back_wanted(backWanted_);
    }

    // Back leaves the game from the menu's first screen, as an app's back does, unless an
    // interstitial covers it; everywhere else it is the game's back key. The studio's splash at
    // start does not count: it comes before any tap, and until a tap the page cannot keep back
    // anyway.
    bool backStaysInGame() {
        Runtime& rt = *runtime_;
        if (rt.sceneName() != hooks_.firstScene) return true;
        if (const HouseAds* ads = rt.services().existingAds(); ads && ads->interstitialShownAt()) return true;
        return rt.stateRecord().value("screen", std::string("first")) != "first";
    }

    void flushTranscript() {
        if (!page_.transcript || transcriptOut_.tellp() <= 0) return;
        ludo_js_records(transcriptOut_.str().c_str());
        transcriptOut_.str("");
        transcriptOut_.clear();
    }

    GameHooks hooks_;
    PageOptions page_;
    WebAudio audio_;
    std::ostringstream transcriptOut_;
    Transcript transcript_;
    std::unique_ptr<GameSession> session_;
    std::unique_ptr<FrameLoop> loop_;
    Runtime* runtime_ = nullptr;
    std::unique_ptr<WebPushService> pushService_;
    std::uint64_t toldChanges_ = ~std::uint64_t(0);
    bool awake_ = false;
    bool backWanted_ = false;
    bool quitTold_ = false;
    bool begun_ = false;  // the first scene has started
    CanvasDrawer drawer_;
    DrawList shown_;
    double shownAt_ = 0;  // the game time `shown_` was built at
    TapFilter taps_;
    ScreenFit box_;
    double pixelRatio_ = 1;
    bool viewChanged_ = true;
    std::string preparedScene_;  // the scene whose pictures the page was last told of
    bool picturesPending_ = false;
    double lastMs_ = -1;
    double realTime_ = 0;  // real time the game has run, in seconds
    double lastDrawTime_ = -1;
    bool framePending_ = false;
    bool asleep_ = false;  // no frame asked for: waiting for input or `timer_`
    double wokeMs_ = -1;   // when the sleep ended, on the page's clock
    long timer_ = 0;
    std::string scratch_;
};

}  // namespace

int runWeb(const GameHooks& hooks) {
    // The page's one game, for its whole life: the page holds it and hands it back with every
    // call it makes into the program.
    auto* game = new WebGame(hooks);
    if (!game->configure()) return 2;
    // The page's part (its canvas, input, the font) in the next task: the program's start is
    // cut in a few, so that no one holds the page's thread for long on a slow phone.
    emscripten_set_timeout(
        [](void* game) {
            ludo_js_start(game);
            ludo_js_app_start();
        },
        0, game);
    return 0;
}

// Called by the page (library_ludo.js).
extern "C" {
EMSCRIPTEN_KEEPALIVE void ludo_media_ready(void* page) { static_cast<WebGame*>(page)->begin(); }
EMSCRIPTEN_KEEPALIVE void ludo_pictures_ready(void* page) { static_cast<WebGame*>(page)->picturesReady(); }
EMSCRIPTEN_KEEPALIVE void ludo_resize(void* page, double width, double height, double pixelRatio) {
    static_cast<WebGame*>(page)->resize(width, height, pixelRatio);
}
EMSCRIPTEN_KEEPALIVE void ludo_pointer(void* page, int kind, int id, double x, double y) {
    static_cast<WebGame*>(page)->pointer(kind, id, x, y);
}
EMSCRIPTEN_KEEPALIVE void ludo_contacts_lost(void* page) { static_cast<WebGame*>(page)->contactsLost(); }
EMSCRIPTEN_KEEPALIVE void ludo_back(void* page) { static_cast<WebGame*>(page)->back(); }
EMSCRIPTEN_KEEPALIVE void ludo_push_message(void* page, const char* text) {
    static_cast<WebGame*>(page)->pushArrived(text);
}
EMSCRIPTEN_KEEPALIVE void ludo_push_token(void* page, const char* token, const char* why) {
    static_cast<WebGame*>(page)->pushToken(token, why);
}
EMSCRIPTEN_KEEPALIVE const char* ludo_state(void* page) { return static_cast<WebGame*>(page)->state(); }
EMSCRIPTEN_KEEPALIVE const char* ludo_find(void* page, const char* name) {
    return static_cast<WebGame*>(page)->find(name);
}
EMSCRIPTEN_KEEPALIVE const char* ludo_drawn(void* page) { return static_cast<WebGame*>(page)->drawn(); }
EMSCRIPTEN_KEEPALIVE const char* ludo_letterbox(void* page) {
    return static_cast<WebGame*>(page)->letterbox();
}
EMSCRIPTEN_KEEPALIVE double ludo_time(void* page) { return static_cast<WebGame*>(page)->time(); }
EMSCRIPTEN_KEEPALIVE void ludo_frame(void* page, double ms) { static_cast<WebGame*>(page)->frame(ms); }
}
