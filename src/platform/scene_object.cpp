/*
 * Keeps one node of a scene tree: an offset from its parent, its own active flag and the
 * components it owns. World position and effective visibility are worked out by walking up the
 * parents on each call. Changes are reported to the runtime's contacts, which the destructor also
 * uses, so the runtime must outlive the object.
 */
#include "scene_object.hpp"

#include <algorithm>

#include "parts.hpp"
#include "runtime.hpp"

SceneObject::SceneObject(Runtime& runtime, std::uint64_t id, std::string n)
    : name(std::move(n)), runtime_(&runtime), id_(id) {}

SceneObject::~SceneObject() { runtime_->contacts().dropMoved(*this); }

Vec3 SceneObject::position() const {
    return parent_ ? parent_->position() + local_ : local_;
}

void SceneObject::setPosition(Vec3 p) {
    // With the parent at x = 10, asking for x = 12 stores 2.
    local_ = parent_ ? p - parent_->position() : p;
    runtime_->contacts().noteMoved(*this);
}

void SceneObject::setLocalPosition(Vec3 p) {
    local_ = p;
    runtime_->contacts().noteMoved(*this);
}

void SceneObject::SetActive(bool shown) {
    if (shown == activeSelf_) return;
    activeSelf_ = shown;
    // Only a box, or what may hold one, changes which boxes are shown.
    if (trigger || !children_.empty()) runtime_->contacts().noteBoxesChanged();
}

// local_ is kept, so the world position shifts with the new parent; null makes this a root.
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

void SceneObject::adopt(std::unique_ptr<Component> c) {
    c->attach(this);
    Component* raw = c.get();
    // A later component of the same type takes over the shortcut pointer, but both stay owned in
    // components_.
    if (auto* p = dynamic_cast<Image*>(raw)) image = p;
    if (auto* p = dynamic_cast<Label*>(raw)) label = p;
    if (auto* p = dynamic_cast<Button*>(raw)) button = p;
    if (auto* p = dynamic_cast<OpacityGroup*>(raw)) opacity = p;
    if (auto* p = dynamic_cast<TriggerBox*>(raw)) {
        trigger = p;
        runtime_->contacts().noteBoxesChanged();
    }
    components_.push_back(std::move(c));
    runtime_->componentAttached();
}
