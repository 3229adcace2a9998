/*
 * Runs a scene: owns its objects, starts their components, advances time and routes taps to
 * buttons. owned_ holds the objects, and order_ is the flat drawing order derived from it, rebuilt
 * when orderDirty_ is set. runFrame starts new components, calls updates, runs scheduled work,
 * moves tweens and checks contacts; endOfFrame then frees destroyed objects and brings in a
 * requested scene. changes_ and events_ count what happened, and a tween that merely moves along
 * raises changes_ alone.
 */
#include "platform/scene/runtime.hpp"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/io/transcript.hpp"
#include "platform/scene/audio.hpp"
#include "platform/scene/builtin_components.hpp"
#include "platform/scene/scene_builder.hpp"
#include "platform/scene/scene_object.hpp"

Runtime::Runtime(RuntimeOptions options, Host& host)
    : options_(std::move(options)), host_(host), random_(options_.seed) {
    // Set before the stores are asked for, so that lines logged while the settings are opened
    // reach the host too.
    log_.listener = [this](std::string_view line) { host_.logLine(line); };
    settings_ = host_.settingsStore(log_);
    savedMatch_ = host_.savedMatchSlot();
}

Runtime::~Runtime() {
    // Every object goes away with the runtime; their components are told, as at an unload.
    for (SceneObject* o : order_)
        if (!o->destroyed) destroy(*o);
    // Freed only after the loop, which still reads order_, and after every OnDestroy has run.
    freeDestroyed();
}

void Runtime::record(const char* kind) {
    if (Transcript* t = host_.transcript()) t->record(now(), kind);
}

void Runtime::record(const char* kind, const nlohmann::ordered_json& fields) {
    if (Transcript* t = host_.transcript()) t->record(now(), kind, fields);
}

void Runtime::recordText(const char* kind, const char* key, std::string_view value) {
    if (Transcript* t = host_.transcript()) t->recordText(now(), kind, key, value);
}

void Runtime::reportError(const std::string& message) {
    log("error: " + message);
    if (onError) onError(message);
}

// The object joins order_ before this returns, so find() sees it at once. The runtime keeps
// ownership; the caller gets a reference that holds until the object is destroyed and freed.
SceneObject& Runtime::createObject(std::string name, SceneObject* parent) {
    owned_.push_back(std::make_unique<SceneObject>(*this, nextObjectId_++, std::move(name)));
    SceneObject& o = *owned_.back();
    o.setParent(parent);
    // A child of a persistent tree persists with it.
    o.persistent = parent && parent->persistent;
    orderDirty_ = true;
    ++changes_;
    ++events_;
    rebuildOrder();
    return o;
}

// Only marks the object and its subtree; the memory stays until freeDestroyed, so callbacks still
// running in this frame can read the flag. A parent's OnDestroy runs before its children's.
void Runtime::destroy(SceneObject& object) {
    if (object.destroyed) return;
    // Set before the callbacks, so an OnDestroy that destroys the same object again returns at
    // once.
    object.destroyed = true;
    anyDestroyed_ = true;
    ++changes_;
    ++events_;
    scheduler_.cancelOwner(object.id());
    tweens_.cancelOwner(object.id());
    contacts_.forget(object.id());
    for (auto& c : object.components()) c->OnDestroy();
    for (SceneObject* child : object.children()) destroy(*child);
}

void Runtime::persistAcrossLoads(SceneObject& object) {
    // Only a whole tree persists: a child alone would lose its parent at the next load.
    SceneObject* root = &object;
    while (root->parent()) root = root->parent();
    std::vector<SceneObject*> stack{root};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        o->persistent = true;
        for (SceneObject* c : o->children()) stack.push_back(c);
    }
    orderDirty_ = true;
}

void Runtime::setLayer(SceneObject& root, int layer) {
    root.layer = layer;
    orderDirty_ = true;
    rebuildOrder();
}

// With several objects of one name, the first in drawing order is found; null when there is none.
SceneObject* Runtime::find(std::string_view name) const {
    for (SceneObject* o : order_)
        if (!o->destroyed && o->name == name) return o;
    return nullptr;
}

std::string Runtime::scenePath(const std::string& name) const {
    // "Main Menu" lives in scenes/main_menu.json.
    std::string file;
    for (char c : name)
        file += c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return options_.assetDir + "/scenes/" + file + ".json";
}

bool Runtime::loadSceneNow(const std::string& name, std::string& error) {
    BuiltScene built;
    // The new scene is built in full before the old one is touched, so a failed build leaves the
    // current scene running.
    if (!buildScene(name, built, error)) return false;
    commitBuiltScene(std::move(built));
    return true;
}

bool Runtime::buildScene(const std::string& name, BuiltScene& out, std::string& error) {
    out.name = name;
    out.objects.clear();
    SceneBuilder builder(*this, scenePath(name));
    return builder.build(name, out.objects, error);
}

void Runtime::commitBuiltScene(BuiltScene built) { commitScene(std::move(built.objects), built.name); }

bool Runtime::loadSceneFromText(const std::string& name, const std::string& text, std::string& error) {
    std::vector<std::unique_ptr<SceneObject>> built;
    SceneBuilder builder(*this, "scene '" + name + "'");
    if (!builder.buildFromText(text, name, built, error)) return false;
    commitScene(std::move(built), name);
    return true;
}

// Only notes the name, and endOfFrame does the loading, so the calling component is not destroyed
// in the middle of its own callback. Of several requests in one frame the last one wins.
void Runtime::loadScene(const std::string& name) { pendingScene_ = name; }

void Runtime::quit() {
    if (!quit_) record("quit");
    quit_ = true;
}

// Replaces all but the persistent objects. The old ones are told and freed first, then the new
// ones enter order_, and only then do they wake, so an Awake can already find any object of its
// scene by name.
void Runtime::commitScene(std::vector<std::unique_ptr<SceneObject>> built, const std::string& name) {
    for (SceneObject* o : order_)
        if (!o->persistent && !o->destroyed) destroy(*o);
    freeDestroyed();
    std::vector<SceneObject*> fresh;
    for (auto& o : built) {
        fresh.push_back(o.get());
        owned_.push_back(std::move(o));
    }
    orderDirty_ = true;
    rebuildOrder();
    sceneName_ = name;
    ++changes_;
    ++events_;
    ++objectsVersion_;
    // Recorded before the waking, so whatever the new components record comes after it.
    recordText("scene", "name", name);
    wakeAndStart(fresh);
}

void Runtime::wakeAndStart(const std::vector<SceneObject*>& fresh) {
    // Every object of the scene wakes before any of them starts.
    for (SceneObject* o : fresh) {
        if (o->destroyed) continue;
        // Indexed, with the size read again each time, because an Awake may add components to its
        // own object, which would invalidate an iterator.
        for (std::size_t i = 0; i < o->components().size() && !o->destroyed; ++i) o->components()[i]->Awake();
    }
    for (SceneObject* o : fresh) {
        for (std::size_t i = 0; i < o->components().size() && !o->destroyed; ++i) {
            Component* c = o->components()[i].get();
            if (c->started) continue;
            // Set before the call, so that a component is not started a second time by
            // startNewComponents.
            c->started = true;
            c->Start();
        }
    }
    rebuildOrder();
    // Whatever was added meanwhile elsewhere still starts before the next frame.
    unstarted_ = false;
    for (SceneObject* o : order_)
        for (auto& c : o->components())
            if (!c->started) unstarted_ = true;
}

// Does nothing unless orderDirty_ is set, so callers may call it freely. A rebuild also makes the
// contacts and the updater lists stale, as both depend on the order.
void Runtime::rebuildOrder() {
    if (!orderDirty_) return;
    orderDirty_ = false;
    contacts_.noteBoxesChanged();
    updatersDirty_ = true;
    // By layer; within one, persistent trees first (they were made first and live on), then the
    // scene's, each in pre-order.
    std::vector<SceneObject*> roots;
    for (auto& o : owned_)
        if (!o->parent()) roots.push_back(o.get());
    std::stable_partition(roots.begin(), roots.end(), [](SceneObject* o) { return o->persistent; });
    // Both steps are stable, so roots that tie keep their order in owned_. Scene roots A (layer 1)
    // and B (layer 0) with a persistent P (layer 1) become P, A, B, then B, P, A.
    std::stable_sort(roots.begin(), roots.end(),
                     [](SceneObject* a, SceneObject* b) { return a->layer < b->layer; });
    order_.clear();
    std::vector<SceneObject*> stack;
    for (SceneObject* root : roots) {
        stack.push_back(root);
        while (!stack.empty()) {
            SceneObject* o = stack.back();
            stack.pop_back();
            order_.push_back(o);
            // Pushed in reverse because the stack hands back the last one first: children A, B are
            // pushed as B, A and visited as A, B.
            for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) stack.push_back(*it);
        }
    }
}

void Runtime::freeDestroyed() {
    if (!anyDestroyed_) return;
    anyDestroyed_ = false;
    // Tells DisplayEffects to forget what it drew, since the objects it remembers may be gone.
    ++objectsVersion_;
    // A living parent must let go of a destroyed child before the erase, or its child list would
    // point at freed memory.
    for (auto& o : owned_)
        if (o->destroyed && o->parent() && !o->parent()->destroyed) o->setParent(nullptr);
    owned_.erase(std::remove_if(owned_.begin(), owned_.end(),
                                [](const std::unique_ptr<SceneObject>& o) { return o->destroyed; }),
                 owned_.end());
    orderDirty_ = true;
    rebuildOrder();
}

void Runtime::componentAttached() {
    unstarted_ = true;
    updatersDirty_ = true;
}

// Fills two lists in drawing order: all components with an update, and those of them that need it
// even without input. Whether an object is active is left to runFrame, as that can change without
// making the lists stale.
void Runtime::listUpdaters() const {
    updatersDirty_ = false;
    updaters_.clear();
    everyFrameUpdaters_.clear();
    for (SceneObject* o : order_)
        for (auto& c : o->components()) {
            if (!c->hasUpdate) continue;
            updaters_.push_back(c.get());
            if (!c->updatesOnlyOnInput()) everyFrameUpdaters_.push_back(c.get());
        }
}

void Runtime::startNewComponents() {
    if (!unstarted_) return;
    // Cleared before the loop, so a component attached by one of the Start calls sets it again and
    // is looked for in the next frame as well.
    unstarted_ = false;
    // Components added since the last frame start before their first frame.
    for (std::size_t i = 0; i < order_.size(); ++i) {
        SceneObject* o = order_[i];
        for (std::size_t k = 0; k < o->components().size() && !o->destroyed; ++k) {
            Component* c = o->components()[k].get();
            if (!c->started) {
                c->started = true;
                ++changes_;
                ++events_;
                c->Start();
            }
        }
    }
}

// The order matters: the clock is set first, so callbacks see the new time, and contacts come
// last, so they are checked where the tweens have put things.
void Runtime::runFrame(double time) {
    ++frames_;
    scheduler_.setNow(time);
    startNewComponents();
    // A callback that only reacts to input does nothing in a frame without any: such a frame
    // calls only the others (most frames call none at all).
    const bool input = backHeld_ || backReleased_;
    const std::vector<Component*>& due = input ? updaters() : everyFrameUpdaters();
    if (!due.empty()) {
        // Components made during the callbacks get theirs from the next frame on.
        frameUpdaters_ = due;
        for (Component* c : frameUpdaters_) {
            const SceneObject& o = c->gameObject();
            // An earlier Update in this loop may have destroyed or hidden the object, so this is
            // asked just before each call.
            if (o.destroyed || !c->started || !c->wantsUpdate() || !o.activeInHierarchy()) continue;
            // Nor does one change anything then that a frame without input would not.
            if (input || !c->updatesOnlyOnInput()) {
                ++changes_;
                ++events_;
            }
            c->Update();
        }
    }
    if (scheduler_.runDue() > 0) {
        ++changes_;
        ++events_;
    }
    if (!tweens_.idle()) {
        ++changes_;
        if (tweens_.advance(time) > 0) ++events_;
    }
    if (contacts_.update(order_) > 0) ++events_;
    endOfFrame();
}

void Runtime::endOfFrame() {
    // The back key counts for one frame only.
    backHeld_ = backReleased_ = false;
    freeDestroyed();
    // After a quit a requested scene is no longer loaded.
    if (!pendingScene_.empty() && !quit_) {
        std::string name = std::move(pendingScene_);
        // Emptied before the build, so a loadScene made while the new scene wakes stays pending
        // for the next frame.
        pendingScene_.clear();
        std::vector<std::unique_ptr<SceneObject>> built;
        SceneBuilder builder(*this, scenePath(name));
        std::string error;
        if (builder.build(name, built, error))
            commitScene(std::move(built), name);
        else
            log("scene load refused: " + error);
    }
}

// True when a frame would run no update and has no start, freeing or scene load waiting. With no
// tween running, the contacts must also be settled. Scheduled work is not looked at here.
bool Runtime::nothingButMoves() const {
    if (!pendingScene_.empty() || anyDestroyed_ || backHeld_ || backReleased_ || unstarted_) return false;
    for (const Component* c : everyFrameUpdaters()) {
        const SceneObject& o = c->gameObject();
        if (!o.destroyed && c->wantsUpdate() && o.activeInHierarchy()) return false;
    }
    return !tweens_.idle() || contacts_.settled(order_);
}

// Returns `frame` itself unless a single tween is all that goes on and the areas its object must
// stay out of are known; otherwise the tweens find how far it stays clear of them, given `limit`.
std::uint64_t Runtime::lastFrameOfLoneMove(std::uint64_t frame, double fps, std::uint64_t limit) {
    const SceneObject* mover = tweens_.loneMover();
    if (!mover || !nothingButMoves() || !contacts_.keepoutsFor(*mover, order_, keepouts_)) return frame;
    return tweens_.lastFrameClearOf(frame, fps, limit, keepouts_);
}

void Runtime::passTimeAndMovesTo(double time) {
    passTimeTo(time);
    // Raises changes_ but not events_: the picture differs, yet nothing has happened in the game.
    if (tweens_.place(time)) ++changes_;
}

bool Runtime::pressAt(float x, float y) {
    // The overlay is asked first, and a press it takes never reaches the scene.
    if (overlayPress && overlayPress(x, y)) {
        ++changes_;
        ++events_;
        return true;
    }
    // Topmost first: the reverse of drawing order.
    for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
        SceneObject* o = *it;
        if (o->destroyed || !o->activeInHierarchy()) continue;
        // A button without a handler only marks something (a pawn that may be chosen): it
        // takes no touches of its own, so a touch on pawns sharing a square reaches the ring
        // of the one that may move, whichever token lies on top.
        const bool takesTouches = o->button && !o->button->handler.empty();
        if (!takesTouches && !(o->image && o->image->blocksInput)) continue;
        Vec3 p = o->position();
        // Positions are centres and the edges count as inside: a width of 40 at x = 100 takes
        // touches from 80 to 120.
        if (std::abs(x - p.x) * 2 > o->size.w || std::abs(y - p.y) * 2 > o->size.h) continue;
        if (takesTouches && o->button->pressable()) {
            ++changes_;
            ++events_;
            o->button->press();
            return true;
        }
        return false;  // the topmost thing there takes the touch, pressable or not
    }
    return false;
}

bool Runtime::tapByName(std::string_view name) {
    if (overlayTap) {
        // While something covers the scene, only what it shows can be tapped.
        if (std::optional<bool> took = overlayTap(name)) {
            if (*took) {
                ++changes_;
                ++events_;
            }
            if (!*took) recordText("tap-ignored", "name", name);
            return *took;
        }
    }
    for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
        SceneObject* o = *it;
        if (o->destroyed || o->name != name || !o->button || !o->activeInHierarchy()) continue;
        // The topmost active button of that name decides: if it can't be pressed, no lower one is
        // tried and the tap is recorded as ignored. Unlike pressAt, this does not ask whether
        // something covers the button.
        if (!o->button->pressable()) break;
        ++changes_;
        ++events_;
        o->button->press();
        return true;
    }
    recordText("tap-ignored", "name", name);
    return false;
}

nlohmann::ordered_json Runtime::stateRecord() const {
    nlohmann::ordered_json state;
    state["scene"] = sceneName_;
    state["sound"] = soundOn;
    for (SceneObject* o : order_)
        if (!o->destroyed)
            for (auto& c : o->components()) c->writeState(state);
    return state;
}
