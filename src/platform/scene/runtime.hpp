#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/io/dev_log.hpp"
#include "platform/io/settings_store.hpp"
#include "platform/scene/component_registry.hpp"
#include "platform/scene/contacts.hpp"
#include "platform/scene/host.hpp"
#include "platform/scene/random.hpp"
#include "platform/scene/tweens.hpp"
#include "platform/time/scheduler.hpp"

class SceneObject;
class Services;

// Display settings a scene asks for; the window backend applies them.
struct DisplaySettings {
    int vSyncCount = 0;
    int targetFrameRate = -1;  // -1: the platform's default
    // How many seconds of game time a second of wall time brings (fast-forward: 4). The window
    // and the web page apply it; the headless clock runs free of wall time anyway.
    double timeScale = 1;
};

struct RuntimeOptions {
    std::string assetDir;  // holds scenes/, sprites/, sounds/ ...
    std::uint64_t seed = 0;
};

// The scene runtime: the store of objects and their components, the scenes they are loaded
// from, and one frame of the game on the virtual clock (runFrame). It owns what frames run:
// delayed calls and routines, moves, trigger contacts. The backend's Host says where sound,
// settings and records go; a FrameStepper decides which frames run; the game reaches the
// service clients through services(), which the session owns.
class Runtime {
public:
    Runtime(RuntimeOptions options, Host& host);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // --- what frames run and where things go
    ComponentRegistry& registry() { return registry_; }
    DevLog& devLog() { return log_; }
    void log(std::string_view line) { log_.log(line); }
    Scheduler& scheduler() { return scheduler_; }
    Tweens& tweens() { return tweens_; }
    const Tweens& tweens() const { return tweens_; }
    Contacts& contacts() { return contacts_; }
    RandomSource& random() { return random_; }
    SettingsStore& settings() { return *settings_; }
    AudioBackend& audio() { return host_.audio(); }
    Host& host() { return host_; }
    // The match in progress, kept beside the settings where the host keeps it.
    SaveSlot& savedMatch() { return *savedMatch_; }
    // For soaks and benchmarks, which keep it elsewhere.
    void setSavedMatch(std::unique_ptr<SaveSlot> slot) { savedMatch_ = std::move(slot); }
    // Whether cues are heard: while false, audio sources start nothing (the game keeps the
    // player's choice and sets it).
    bool soundOn = true;
    DisplaySettings& display() { return display_; }
    const RuntimeOptions& options() const { return options_; }
    // The analytics, advertising and push clients, and the services' settings: set by the
    // session that owns them, before the first scene loads.
    Services& services() const { return *services_; }
    void setServices(Services* services) { services_ = services; }
    // Opens an address outside the game (the host decides how).
    void openUrl(const std::string& url) { host_.openUrl(url, log_); }

    void record(const char* kind);
    void record(const char* kind, const nlohmann::ordered_json& fields);
    // A record with one text field ("sound" with its "cue", "log" with its "text" ...).
    void recordText(const char* kind, const char* key, std::string_view value);

    // A fault in the game's wiring (a name that resolves to nothing, and the like): a log line,
    // then onError (tests and soaks fail there).
    void reportError(const std::string& message);
    std::function<void(const std::string&)> onError;

    // --- objects
    SceneObject& createObject(std::string name, SceneObject* parent = nullptr);
    // Marks the object and its children destroyed: nothing of them runs from now on, they are
    // freed at the end of the frame.
    void destroy(SceneObject& object);
    // Keeps the object's whole tree (from its root) alive across scene loads.
    void persistAcrossLoads(SceneObject& object);
    // Puts a root object's tree on a drawing layer (see SceneObject::layer).
    void setLayer(SceneObject& root, int layer);
    // Every live object in scene order (persistent objects first, then the scene's, parents before
    // children): the order of drawing and of frame callbacks.
    const std::vector<SceneObject*>& objects() const { return order_; }
    SceneObject* find(std::string_view name) const;
    // A count that moves whenever a scene is loaded or objects are freed: a pointer to an object
    // or component found while it had some value stays good as long as it keeps it.
    std::uint64_t objectsVersion() const { return objectsVersion_; }
    std::uint64_t takeObjectId() { return nextObjectId_++; }
    // A component was attached to an object (SceneObject::adopt tells): it starts before its
    // next frame.
    void componentAttached();

    // --- scenes
    // Loads a scene at once (the first one); false with the reason when its file is refused.
    bool loadSceneNow(const std::string& name, std::string& error);
    // The same in two steps, for a host that gives its thread back between them (the page,
    // whose start should not hold the browser for long): the scene's objects built from its
    // file, then put in place, woken and started. Until the second, the runtime is unchanged.
    struct BuiltScene {
        std::string name;
        std::vector<std::unique_ptr<SceneObject>> objects;
    };
    bool buildScene(const std::string& name, BuiltScene& out, std::string& error);
    void commitBuiltScene(BuiltScene built);
    // Asks for a scene; the current one is unloaded at the end of this frame and the new one
    // built, woken and started. A scene file that is refused leaves the current scene running.
    void loadScene(const std::string& name);
    // Loads a scene at once from text instead of its file (tests, fuzzing).
    bool loadSceneFromText(const std::string& name, const std::string& text, std::string& error);
    const std::string& sceneName() const { return sceneName_; }
    std::string scenePath(const std::string& name) const;
    void quit();
    bool quitRequested() const { return quit_; }

    // --- frames and time
    void runFrame(double time);
    // Moves the clock to a frame's time without running the frame: for frames passed over
    // because nothing could happen in them (see canSkipFrames).
    void passTimeTo(double time) { scheduler_.passTo(time); }
    double now() const { return scheduler_.now(); }
    std::uint64_t frameCount() const { return frames_; }
    // Whether frames before nextDue() would do nothing at all when no input comes: nothing
    // moves, nothing is to be started, freed or loaded, no component needs its Update every
    // frame, and the contact pass has caught up with the boxes as they stand.
    bool canSkipFrames() const { return tweens_.idle() && nothingButMoves(); }
    // The same, but for moves that may be running.
    bool nothingButMoves() const;
    // When canSkipFrames() but for a move: the last frame from `frame` up to `limit` (frames
    // at f / fps) that the clock may pass over to at once with passTimeAndMovesTo(), `frame` when the next
    // one must run. While one move runs and nothing else happens, frames only carry the moved
    // object along its path: they may be passed over up to before the frame in which the move
    // ends, as long as the boxes it carries come nowhere near a box that listens to them or that they listen
    // to, so that no contact begins or ends in the frames passed over. While several moves run, frames run.
    std::uint64_t lastFrameOfLoneMove(std::uint64_t frame, double fps, std::uint64_t limit);
    // Passes the clock over frames as passTimeTo() does, and puts moved objects where running
    // those frames would have left them.
    void passTimeAndMovesTo(double time);
    double nextDue() const { return scheduler_.nextDue(); }
    // A count that moves whenever something may have changed what is shown: a frame that ran a
    // handler, a due call or routine step, a tween or a frame callback; a scene load; an object
    // made or destroyed; a press that reached a button. The window redraws only when it moved.
    std::uint64_t changeCount() const { return changes_; }
    // A count that moves whenever game code may have run: a frame callback, a due call or
    // routine step, a completed move, a contact, a press, a scene load, an object made or
    // destroyed. While it stands still, only moves along their paths have happened, so what
    // the game shows and allows is as it was.
    std::uint64_t eventCount() const { return events_; }

    // --- input
    // The back key for the coming frame: held down in it, released in it.
    void setBackKey(bool held, bool released) {
        backHeld_ = held;
        backReleased_ = released;
    }
    bool backKeyHeld() const { return backHeld_; }
    bool backKeyReleased() const { return backReleased_; }
    // A press at a point in scene units: the topmost shown object there that takes touches
    // decides; a pressable button on it runs its handler. True when a handler ran.
    bool pressAt(float x, float y);
    // A tap on the topmost shown object of that name carrying a button; false when nothing
    // pressable was found (the transcript then says tap-ignored).
    bool tapByName(std::string_view name);
    // Something above the scene (a full-screen advertisement) takes all touches first; it
    // answers whether it took the press.
    std::function<bool(float, float)> overlayPress;
    // By name: no answer while nothing covers the scene; else whether the tap pressed something.
    std::function<std::optional<bool>(std::string_view)> overlayTap;

    // --- headless state record
    nlohmann::ordered_json stateRecord() const;

private:
    void commitScene(std::vector<std::unique_ptr<SceneObject>> built, const std::string& name);
    void wakeAndStart(const std::vector<SceneObject*>& fresh);
    void endOfFrame();
    void rebuildOrder();
    void freeDestroyed();
    void startNewComponents();
    // The components with an Update of their own, in scene order: each frame looks at these
    // rather than at every object.
    const std::vector<Component*>& updaters() const {
        if (updatersDirty_) listUpdaters();
        return updaters_;
    }
    // Those of them whose Update does not only react to input: all a frame without input calls.
    const std::vector<Component*>& everyFrameUpdaters() const {
        if (updatersDirty_) listUpdaters();
        return everyFrameUpdaters_;
    }
    // Makes both lists afresh (they are asked for twice a frame and change only with the scene).
    void listUpdaters() const;

    RuntimeOptions options_;
    Host& host_;
    std::unique_ptr<SettingsStore> settings_;
    std::unique_ptr<SaveSlot> savedMatch_;
    ComponentRegistry registry_;
    DevLog log_;
    Scheduler scheduler_;
    Tweens tweens_;
    Contacts contacts_;
    RandomSource random_;
    DisplaySettings display_;
    Services* services_ = nullptr;

    std::vector<std::unique_ptr<SceneObject>> owned_;
    std::vector<SceneObject*> order_;
    bool orderDirty_ = false;
    std::uint64_t nextObjectId_ = 1;
    std::string sceneName_;
    std::string pendingScene_;
    bool quit_ = false;
    bool anyDestroyed_ = false;
    std::uint64_t frames_ = 0;
    bool backHeld_ = false, backReleased_ = false;
    std::uint64_t changes_ = 0;
    std::uint64_t events_ = 0;
    bool unstarted_ = false;
    std::uint64_t objectsVersion_ = 0;  // a component may be waiting for its Start
    mutable bool updatersDirty_ = true;
    mutable std::vector<Component*> updaters_;
    mutable std::vector<Component*> everyFrameUpdaters_;
    std::vector<Component*> frameUpdaters_;  // the ones this frame calls, kept to reuse its capacity
    std::vector<Rect> keepouts_;             // capacity reused by lastFrameOfLoneMove
};
