#include "platform/sdl/window_session.hpp"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/io/data_paths.hpp"
#include "platform/scene/demo_components.hpp"
#include "platform/scene/runtime.hpp"
#include "platform/scene/scene_builder.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/sdl/asset_check.hpp"
#include "platform/sdl/pointer_input.hpp"
#include "platform/sdl/scene_painter.hpp"
#include "platform/services/url_opener.hpp"

WindowSession::WindowSession(WindowOptions options, const GameHooks& hooks)
    : options_(std::move(options)), hooks_(hooks) {}

WindowSession::~WindowSession() {
    // The game goes first (its sources release their channels), then what draws, then SDL.
    loop_.reset();
    session_.reset();
    painter_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (sdlStarted_) {
        TTF_Quit();
        IMG_Quit();
    }
    // The mixer closes in its destructor, after this; runWindow ends SDL.
}

double WindowSession::gameNow() { return loop_->gameTimeAt(now()); }

double WindowSession::now() const {
    return static_cast<double>(SDL_GetPerformanceCounter() - clockStart_) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

bool WindowSession::checkPictures(std::string& error) const {
    std::vector<std::string> files;
    if (!asset_check::listFiles(options_.assetDir + "/sprites", ".png", files, error)) return false;
    // The advertisements' pictures, where the game carries them.
    std::string ignored;
    asset_check::listFiles(options_.assetDir + "/ads", ".png", files, ignored);
    for (const std::string& file : files)
        if (!asset_check::checkPng(file, error)) return false;
    return true;
}

bool WindowSession::checkScenes(std::string& error) {
    // Every scene is built once and thrown away: a picture or sound a scene names that is
    // missing stops the game now, not when a player reaches that scene.
    std::vector<std::string> files;
    if (!asset_check::listFiles(options_.assetDir + "/scenes", ".json", files, error)) return false;
    for (const std::string& file : files) {
        std::ifstream in(file, std::ios::binary);
        nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
        std::string name;
        if (doc.is_object() && doc.contains("scene") && doc["scene"].is_string())
            name = doc["scene"].get<std::string>();
        std::vector<std::unique_ptr<SceneObject>> built;
        if (!SceneBuilder(*runtime_, file).build(name, built, error)) return false;
    }
    return true;
}

bool WindowSession::start(std::string& error) {
    startedAt_ = SDL_GetPerformanceCounter();
    if (!checkPictures(error)) return false;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    sdlStarted_ = true;
    // Without a display SDL falls back to drawing nowhere; a game nobody can see is no start.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked)) {
        error = "no display to open the window on (is DISPLAY or WAYLAND_DISPLAY set?)";
        return false;
    }
    // Taps are judged by where a contact comes down and lifts; motion would only wake the
    // idle loop for nothing.
    SDL_EventState(SDL_MOUSEMOTION, SDL_IGNORE);
    SDL_EventState(SDL_FINGERMOTION, SDL_IGNORE);
    IMG_Init(IMG_INIT_PNG);
    if (TTF_Init() != 0) {
        error = std::string("cannot draw text: ") + TTF_GetError();
        return false;
    }
    if (options_.dataDir.empty()) {
        // Per user; paths::defaultDataDir() names the same folder for headless runs.
        char* pref = SDL_GetPrefPath("PipAndPawn", "Ludo");
        if (!pref) {
            error = std::string("no data folder: ") + SDL_GetError();
            return false;
        }
        options_.dataDir = pref;
        SDL_free(pref);
        if (options_.dataDir.size() > 1 && options_.dataDir.back() == '/') options_.dataDir.pop_back();
    } else if (!paths::makeDataDir(options_.dataDir, error)) {
        error = "--data-dir: " + error;
        return false;
    }
    keepFilesIn(options_.dataDir);

    session_ = std::make_unique<GameSession>(options_, *this, hooks_);
    loop_ = std::make_unique<FrameLoop>(*session_);
    runtime_ = &session_->runtime();
    Runtime& rt = *runtime_;
    if (!audio_.start(options_.assetDir + "/sounds", rt.devLog(), error)) return false;
    if (!checkScenes(error)) return false;

    if (!openWindow(error)) return false;
    painter_ = std::make_unique<ScenePainter>(renderer_, options_.assetDir);
    if (!painter_->check(error)) return false;

    clockStart_ = SDL_GetPerformanceCounter();
    if (!rt.loadSceneNow(session_->options().scene, error)) return false;
    preparedScene_ = rt.sceneName();
    // Every file has passed its check. The first frame is drawn while the window is hidden (that
    // decodes what it shows), then the window appears with it complete: never blank or half
    // drawn. The scene's hidden pictures follow at once, before any input is read.
    if (!draw(error)) return false;
    SDL_ShowWindow(window_);
    exposed_ = true;
    if (!draw(error)) return false;
    char line[96];
    std::snprintf(line, sizeof line, "window: first frame presented %.0f ms after start",
                  static_cast<double>(SDL_GetPerformanceCounter() - startedAt_) * 1000.0 /
                      static_cast<double>(SDL_GetPerformanceFrequency()));
    rt.log(line);
    // For benchmarks: the moment of the first present on the system's monotonic clock, so that
    // it can be counted from the process's start.
    if (const char* file = SDL_getenv("LUDO_FIRST_FRAME_FILE"); file && *file) {
        if (FILE* f = std::fopen(file, "w")) {
            timespec ts{};
            clock_gettime(CLOCK_MONOTONIC, &ts);
            std::fprintf(f, "%lld.%09ld\n", static_cast<long long>(ts.tv_sec), ts.tv_nsec);
            std::fclose(f);
        }
    }
    return painter_->prepare(rt, letterbox(), error);
}

void WindowSession::openUrl(const std::string& url, DevLog& log) {
    std::string why;
    if (!url_opener::open(url, why)) log.log("open: " + why);
}

bool WindowSession::openWindow(std::string& error) {
    // Portrait, as large as the scene where the screen allows, smaller where not.
    int width = static_cast<int>(kSceneWidth), height = static_cast<int>(kSceneHeight);
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && usable.h < height + 40) {
        height = std::max(480, usable.h - 40);
        width = height * 9 / 16;
    }
    window_ = SDL_CreateWindow("Ludo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    if (!window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    SDL_SetWindowMinimumSize(window_, 270, 480);
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer_) {
        // A display without hardware rendering (no GPU, no GL): SDL draws in software instead.
        runtime_->log(std::string("display: no hardware rendering (") + SDL_GetError() +
                      "); drawing in software");
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer_) {
        error = std::string("cannot draw in the window: ") + SDL_GetError();
        return false;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0)
        runtime_->log(std::string("display: drawing with SDL's ") + info.name + " renderer");
    return true;
}

Letterbox WindowSession::letterbox() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return Letterbox::fit(w, h);
}

void WindowSession::pointer(const SDL_Event& event) {
    WindowGeometry g;
    SDL_GetWindowSize(window_, &g.windowWidth, &g.windowHeight);
    SDL_GetRendererOutputSize(renderer_, &g.outputWidth, &g.outputHeight);
    PointerEvent p;
    if (!pointerFromEvent(event, g, p)) return;
    const Letterbox box = letterbox();
    float x = 0, y = 0;
    bool inScene = box.toScene(p.x, p.y, x, y);
    if (p.phase == PointerEvent::Phase::Down) {
        if (inScene) taps_.down(p.id, x, y);  // a contact in the bars touches nothing
        return;
    }
    if (!inScene && box.scale > 0) {
        // Lifted over a bar: where that lies in scene units, so the slide is judged alike.
        x = (p.x - static_cast<float>(box.x)) / box.scale;
        y = (p.y - static_cast<float>(box.y)) / box.scale;
    }
    std::optional<TapFilter::Point> tap = taps_.up(p.id, x, y);
    if (!tap) return;
    // The tap happens now: the clock is brought up to it first.
    session_->stepper().runUntil(gameNow());
    runtime_->pressAt(tap->x, tap->y);
    inputWaiting_ = true;
}

void WindowSession::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            closed_ = true;
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_RESTORED:
                    exposed_ = true;
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_HIDDEN:
                    // A lift that never comes must not hold the next tap back.
                    taps_.reset();
                    break;
                default:
                    break;
            }
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            // The textures may be gone: make them again.
            painter_->pictures().clear();
            painter_->texts().clear();
            exposed_ = true;
            break;
        case SDL_KEYDOWN:
            if (isBackKey(event)) loop_->backKey().down();
            break;
        case SDL_KEYUP:
            if (isBackKey(event)) loop_->backKey().up();
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
            pointer(event);
            break;
        default:
            break;
    }
}

void WindowSession::applyDisplaySettings() {
    const DisplaySettings& d = runtime_->display();
    pacer_.setTargetRate(d.targetFrameRate);
    int vsync = d.vSyncCount > 0 ? 1 : 0;
    if (vsync != vsync_) {
        SDL_RenderSetVSync(renderer_, vsync);  // a renderer that cannot keeps presenting freely
        vsync_ = vsync;
    }
}

bool WindowSession::runFrame(std::string& error) {
    Runtime& rt = *runtime_;
    // A frame is due now (something moves, input waits): at least one runs, a hair early.
    framesRun_ += loop_->runTo(now(), true);
    pacer_.frameRan(now());
    inputWaiting_ = false;
    if (rt.sceneName() != preparedScene_) {
        preparedScene_ = rt.sceneName();
        if (!painter_->prepare(rt, letterbox(), error)) return false;
    }
    return true;
}

bool WindowSession::draw(std::string& error) {
    DrawList list = loop_->picture();
    loop_->shown();
    // Something ran but the picture is the same (a timer that only counts): nothing to draw.
    if (!exposed_ && list == drawn_) return true;
    if (!painter_->paint(list, letterbox(), error)) return false;
    SDL_RenderPresent(renderer_);
    ++framesDrawn_;
    drawn_ = std::move(list);
    exposed_ = false;
    return true;
}

bool WindowSession::run(std::string& error) {
    Runtime& rt = *runtime_;
    while (!closed_ && !rt.quitRequested()) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) handle(event);
        if (closed_ || rt.quitRequested()) break;
        applyDisplaySettings();

        // A pulsing ring or a fading token keeps frames coming, drawn ones too.
        gameNow();  // the clock takes the scale asked for before a game time is read off it
        const bool active = loop_->busy() || inputWaiting_;
        double wait = pacer_.secondsToNextFrame(now(), active, loop_->nextWake());
        if (wait > 0) {
            // Between frames: bring the picture up to date if the window asks, then sleep in the
            // event queue until input or the next frame.
            if ((exposed_ || loop_->changed()) && !draw(error)) return false;
            // SDL waits on the display's connection (X11, Wayland): no time passes in here.
            bool got = wait == std::numeric_limits<double>::infinity()
                           ? SDL_WaitEvent(&event) != 0
                           : SDL_WaitEventTimeout(&event, static_cast<int>(std::ceil(wait * 1000))) != 0;
            if (got) handle(event);
            continue;
        }
        movingFrames_.frameStarts(!rt.tweens().idle());
        if (!runFrame(error)) return false;
        if (rt.quitRequested()) break;
        if ((exposed_ || loop_->toDraw()) && !draw(error)) return false;
    }
    if (!rt.quitRequested()) rt.quit();
    // For whoever measures the window: how much of the time it worked.
    char line[128];
    std::snprintf(line, sizeof line, "window: %llu frames run, %llu drawn in %.1f s",
                  static_cast<unsigned long long>(framesRun_), static_cast<unsigned long long>(framesDrawn_),
                  now());
    rt.log(line);
    if (movingFrames_.count() > 0) {
        std::snprintf(line, sizeof line,
                      "window: %.2f ms of processor time per frame while something moved (median of %zu)",
                      movingFrames_.medianMs(), movingFrames_.count());
        rt.log(line);
    }
    return true;
}
