/*
 * Keeps a tree of scene nodes in which each node stores only its offset from its parent, and world
 * positions are summed up the chain on request. Nothing is cached, so moving a parent moves
 * everything below it without touching the children. Moves, changes of parent or visibility, and
 * newly attached components are reported to the runtime's contacts.
 */
#include "platform/scene/scene_object.hpp"

#include <algorithm>

#include "platform/scene/builtin_components.hpp"
#include "platform/scene/runtime.hpp"

SceneObject::SceneObject(Runtime& runtime, std::uint64_t id, std::string n)
    : name(std::move(n)), runtime_(&runtime), id_(id) {}

SceneObject::~SceneObject() { runtime_->contacts().dropMoved(*this); }

Vec3 SceneObject::position() const { return parent_ ? parent_->position() + local_ : local_; }

void SceneObject::setPosition(Vec3 p) {
    // The inverse of position(): with the parent at x = 10, a world x of 12 is stored as 2.
    local_ = parent_ ? p - parent_->position() : p;
    runtime_->contacts().noteMoved(*this);
}

void SceneObject::setLocalPosition(Vec3 p) {
    local_ = p;
    runtime_->contacts().noteMoved(*this);
}

void SceneObject::setActive(bool shown) {
    if (shown == activeSelf_) return;
    activeSelf_ = shown;
    // Only a box, or something holding one, changes which boxes are shown: a pawn's ring with
    // its picture, shown and hidden at every turn, does not.
    if (holdsBox()) runtime_->contacts().noteBoxesChanged();
}

// Hidden children count too, since the active flags are not looked at.
bool SceneObject::holdsBox() const {
    if (trigger) return true;
    for (const SceneObject* child : children_)
        if (child->holdsBox()) return true;
    return false;
}

// The local offset is kept, so the world position may jump: an offset of 2 moved from a parent at
// 10 to one at 50 goes from 12 to 52. Null makes the object a root.
void SceneObject::setParent(SceneObject* parent) {
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    runtime_->contacts().noteBoxesChanged();
}

bool SceneObject::activeInHierarchy() const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (!o->activeSelf_) return false;
    return true;
}

namespace {
// Which built-in parts a component is.
constexpr unsigned kImage = 1, kLabel = 2, kButton = 4, kOpacity = 8, kTrigger = 16;
unsigned partsOf(Component& c) {
    return (dynamic_cast<Image*>(&c) ? kImage : 0u) | (dynamic_cast<Label*>(&c) ? kLabel : 0u) |
           (dynamic_cast<Button*>(&c) ? kButton : 0u) | (dynamic_cast<OpacityGroup*>(&c) ? kOpacity : 0u) |
           (dynamic_cast<TriggerBox*>(&c) ? kTrigger : 0u);
}
}  // namespace

// When two components of one kind are adopted, the built-in pointer names the later one, while
// getComponent returns the earlier.
void SceneObject::adopt(std::unique_ptr<Component> c) {
    c->attach(this);
    Component* raw = c.get();
    if (unsigned parts = partsOf(*raw)) {
        if (parts & kImage) image = static_cast<Image*>(raw);
        if (parts & kLabel) label = static_cast<Label*>(raw);
        if (parts & kButton) button = static_cast<Button*>(raw);
        if (parts & kOpacity) opacity = static_cast<OpacityGroup*>(raw);
        if (parts & kTrigger) {
            trigger = static_cast<TriggerBox*>(raw);
            runtime_->contacts().noteBoxesChanged();
        }
    }
    // A component that may listen to contacts changes which pairs of boxes are listened to.
    if (raw->hasTriggerEnter) runtime_->contacts().noteListenersChanged();
    components_.push_back(std::move(c));
    runtime_->componentAttached();
}
