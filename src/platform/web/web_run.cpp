#include "platform/web/web_run.hpp"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <sstream>

#include "platform/host/game_session.hpp"
#include "platform/scene/display_effects.hpp"
#include "platform/scene/draw_list.hpp"
#include "platform/scene/builtin_components.hpp"
#include "platform/host/run_options.hpp"
#include "platform/scene/runtime.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/host/screen_fit.hpp"
#include "platform/host/tap_filter.hpp"
#include "platform/io/transcript.hpp"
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
// own, so the runtime gets no data folder: settings live in local storage, analytics lines go to
// the console, and push messages have no inbox to arrive in.
constexpr const char* kAssetDir = "/assets";
// The longest step the clock takes between two animation frames: a page in the background
// gets no frames, and the game should pause there rather than leap ahead when it comes back.
constexpr double kMaxStep = 0.1;
// The scene of a match: the screen is kept on while it runs, as the phone is passed around.
constexpr const char* kBoardScene = "Ludo";

std::string takeText(char* text) {
    std::string out = text ? text : "";
    std::free(text);
    return out;
}

// One game in one page: the runtime on the virtual clock that the page's animation frames
// advance, the page's input turned into the runtime's, and each frame drawn onto the canvas.
// As a host it keeps settings and the match in progress in local storage, hands analytics lines to the console, opens
// addresses in a new tab, and keeps the transcript only when the address asks for it.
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
    void openUrl(const std::string& url, DevLog&) override {
        if (runtime_) runtime_->record("open", {{"url", url}});
        ludo_js_open_url(url.c_str());
    }
    Transcript* transcript() override { return page_.transcript ? &transcript_ : nullptr; }
    void logLine(std::string_view line) override {
        if (page_.transcript) transcript_.record(runtime_ ? runtime_->now() : 0, "log", {{"text", std::string(line)}});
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
        if (!page_.seeded)
            page_.seed = (std::uint64_t(std::random_device{}()) << 32) | std::random_device{}();
        SessionOptions o;
        o.assetDir = kAssetDir;
        o.seed = page_.seed;
        o.dice = page_.dice;
        o.scene = page_.scene;
        o.autoplay = page_.autoplay;
        session_ = std::make_unique<GameSession>(o, *this, hooks_);
        runtime_ = &session_->runtime();
        // A page keeps no files: the analytics queue lives in local storage (its lines also go
        // to the developer console, where a person debugging the page looks).
        session_->services().analytics().setQueueStorage(std::make_unique<LocalStorageQueue>("ludo.analytics"));
        audio_.runtime = runtime_;
        pushService_ = std::make_unique<WebPushService>(*runtime_);
        PushClient::service = pushService_.get();
        return true;
    }

    // Every picture, sound and the font are ready: the first scene starts and frames begin.
    void begin() {
        std::string error;
        if (!session_->start(error)) {
            flushTranscript();
            ludo_js_fail(("The game cannot start: " + error).c_str());
            return;
        }
        flushTranscript();
        emscripten_request_animation_frame_loop(
            [](double ms, void* self) -> EM_BOOL { return static_cast<WebGame*>(self)->frame(ms); },
            this);
    }

    void resize(double width, double height, double pixelRatio) {
        // The scene fits inside the screen's safe area; its backdrop fills the rest.
        float inset[4] = {0, 0, 0, 0};  // top, right, bottom, left
        ludo_js_safe_area(inset);
        box_ = ScreenFit::fit(std::max(1.0f, static_cast<float>(width) - inset[1] - inset[3]),
                              std::max(1.0f, static_cast<float>(height) - inset[0] - inset[2]));
        box_.offsetX += inset[3];
        box_.offsetY += inset[0];
        pixelRatio_ = pixelRatio > 0 ? pixelRatio : 1;
        viewChanged_ = true;
    }

    // kind: 0 down, 1 up, 2 cancelled. Points in the page's CSS pixels.
    void pointer(int kind, int id, double pageX, double pageY) {
        if (!runtime_ || runtime_->quitRequested()) return;
        float x = 0, y = 0;
        box_.toScene(static_cast<float>(pageX), static_cast<float>(pageY), x, y);
        if (kind == 0) {
            taps_.down(id, x, y);
        } else if (kind == 2) {
            taps_.cancel(id);
        } else if (std::optional<TapFilter::Point> at = taps_.up(id, x, y)) {
            // A tap on a bar of the letterbox is outside the scene and presses nothing.
            if (at->x >= 0 && at->x < ScreenFit::kSceneWidth && at->y >= 0 &&
                at->y < ScreenFit::kSceneHeight)
                runtime_->pressAt(at->x, at->y);
            flushTranscript();
        }
    }

    void contactsLost() { taps_.reset(); }
    void back() { ++backPresses_; }

    // A push message's text from the service worker.
    void pushArrived(const std::string& text) {
        if (runtime_) runtime_->services().push().receive(text);
    }
    void pushToken(const std::string& token, const std::string& why) {
        if (pushService_) pushService_->answer(token, why);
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
                if (!(*it)->destroyed && (*it)->name == name && (*it)->button &&
                    (*it)->activeInHierarchy())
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

    double time() const { return runtime_ ? runtime_->now() : 0; }

    const char* letterbox() {
        scratch_ =
            nlohmann::json{{"scale", box_.scale}, {"x", box_.offsetX}, {"y", box_.offsetY}}.dump();
        return scratch_.c_str();
    }

  private:
    // One animation frame of the page, at `ms` on its clock. False ends the loop.
    bool frame(double ms) {
        Runtime& rt = *runtime_;
        // Fast-forward runs the game's clock faster than the page's (DisplaySettings::timeScale).
        if (lastMs_ >= 0)
            clock_ += std::clamp((ms - lastMs_) / 1000.0, 0.0, kMaxStep) * rt.display().timeScale;
        lastMs_ = ms;
        // A scene that asks for a frame rate gets it: the page's frames come at the screen's
        // rate, and the ones in between are left out.
        const int target = rt.display().targetFrameRate;
        const bool paced = target > 0 && clock_ - lastFrameTime_ + 0.002 < 1.0 / target;
        if (!paced || backPhase_ != 0 || backPresses_ > 0) step();
        flushTranscript();
        if (rt.quitRequested()) {
            ludo_js_quit();
            return EM_FALSE;
        }
        tellPage();
        // Drawn only when the picture changed: a game waiting for a tap costs next to nothing.
        // A pulsing ring or a fading token changes the picture with time alone.
        if (viewChanged_ || effects_.animating() || rt.changeCount() != drawnChanges_) {
            drawnChanges_ = rt.changeCount();
            DrawList list = effects_.build(rt);
            if (viewChanged_ || list != shown_) {
                drawer_.draw(list, box_, pixelRatio_);
                shown_ = std::move(list);
                viewChanged_ = false;
            }
        }
        return EM_TRUE;
    }

    void step() {
        Runtime& rt = *runtime_;
        FrameStepper& stepper = session_->stepper();
        lastFrameTime_ = clock_;
        // The back key: held down in one frame, released in the next, as a key press is.
        if (backPhase_ == 0 && backPresses_ > 0) {
            --backPresses_;
            backPhase_ = 1;
        }
        if (backPhase_ == 1) {
            rt.setBackKey(true, false);
            backPhase_ = 2;
            stepper.step();
        } else if (backPhase_ == 2) {
            rt.setBackKey(false, true);
            backPhase_ = 0;
            stepper.step();
        } else {
            // Frames in which nothing is due, nothing moves and no input came do nothing: the
            // clock passes over them, and a game waiting for a tap costs close to nothing.
            stepper.runUntil(clock_);
        }
    }

    // What the page does for the game as a phone app: the screen kept on during a match, and
    // the browser's back kept for the game wherever the game has a use for it. Worked out again
    // only when something changed, and not while a back press is still on its way; told every
    // frame, as the page can keep back only once it has been touched.
    void tellPage() {
        Runtime& rt = *runtime_;
        if (backPhase_ != 0 || backPresses_ > 0) return;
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
    Runtime* runtime_ = nullptr;
    std::unique_ptr<WebPushService> pushService_;
    std::uint64_t toldChanges_ = ~std::uint64_t(0);
    bool awake_ = false;
    bool backWanted_ = false;
    CanvasDrawer drawer_;
    DisplayEffects effects_;
    DrawList shown_;
    std::uint64_t drawnChanges_ = 0;
    TapFilter taps_;
    ScreenFit box_;
    double pixelRatio_ = 1;
    bool viewChanged_ = true;
    double lastMs_ = -1;
    double clock_ = 0;
    double lastFrameTime_ = -1;
    int backPresses_ = 0;
    int backPhase_ = 0;
    std::string scratch_;
};

// The page has one game for its whole life.
WebGame* game = nullptr;
}  // namespace

int runWeb(const GameHooks& hooks) {
    game = new WebGame(hooks);
    if (!game->configure()) return 2;
    ludo_js_start();
    ludo_js_app_start();
    return 0;
}

// Called by the page (library_ludo.js).
extern "C" {
EMSCRIPTEN_KEEPALIVE void ludo_media_ready() { game->begin(); }
EMSCRIPTEN_KEEPALIVE void ludo_resize(double width, double height, double pixelRatio) {
    game->resize(width, height, pixelRatio);
}
EMSCRIPTEN_KEEPALIVE void ludo_pointer(int kind, int id, double x, double y) {
    game->pointer(kind, id, x, y);
}
EMSCRIPTEN_KEEPALIVE void ludo_contacts_lost() { game->contactsLost(); }
EMSCRIPTEN_KEEPALIVE void ludo_back() { game->back(); }
EMSCRIPTEN_KEEPALIVE void ludo_push_message(const char* text) { game->pushArrived(text); }
EMSCRIPTEN_KEEPALIVE void ludo_push_token(const char* token, const char* why) {
    game->pushToken(token, why);
}
EMSCRIPTEN_KEEPALIVE const char* ludo_state() { return game->state(); }
EMSCRIPTEN_KEEPALIVE const char* ludo_find(const char* name) { return game->find(name); }
EMSCRIPTEN_KEEPALIVE const char* ludo_letterbox() { return game->letterbox(); }
EMSCRIPTEN_KEEPALIVE double ludo_time() { return game->time(); }
}
