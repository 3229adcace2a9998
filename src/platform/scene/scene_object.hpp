#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/motion/geometry.hpp"
#include "platform/scene/component.hpp"

class Runtime;
class Image;
class Label;
class Button;
class OpacityGroup;
class TriggerBox;

// How the display draws an object beyond its own parts, read only by the drawing layer
// (display_effects.hpp); the game never looks at it, so it changes nothing but the picture.
struct DisplayHints {
    // Drawn smaller and side by side with the others that stand on the same point.
    bool stack = false;
    // Its image fades gently in and out while it shows.
    bool pulse = false;
    // Shown only while stacking objects stand on its parent's point; its label says how many.
    bool count = false;
    friend bool operator==(const DisplayHints&, const DisplayHints&) = default;
};

// A node of a scene: named, tagged, positioned, shown or hidden, carrying components. Hiding an
// object hides its children too. Objects are made by the scene loader or the runtime and owned
// by the runtime; game code only holds references to objects of its own scene.
class SceneObject {
public:
    SceneObject(Runtime& runtime, std::uint64_t id, std::string name);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    std::uint64_t id() const { return id_; }
    Runtime& runtime() const { return *runtime_; }

    std::string name;
    std::string tag;
    // The drawn and touched area, centred on the position.
    Size2 size;

    // Position in scene units: local is relative to the parent, position is the world one.
    Vec3 localPosition() const { return local_; }
    void setLocalPosition(Vec3 p);
    Vec3 position() const;
    void setPosition(Vec3 p);

    SceneObject* parent() const { return parent_; }
    const std::vector<SceneObject*>& children() const { return children_; }
    void setParent(SceneObject* parent);

    // Shown or hidden ("active"): shown in the scene only when it and all its ancestors are.
    void setActive(bool shown);
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    // Whether it or something below it has a trigger box.
    bool holdsBox() const;

    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        auto c = makeComponent<T>(std::forward<Args>(args)...);
        T& ref = *c;
        adopt(std::move(c));
        return ref;
    }
    void adopt(std::unique_ptr<Component> c);
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // The built-in parts, found once when they are attached.
    Image* image = nullptr;
    Label* label = nullptr;
    Button* button = nullptr;
    OpacityGroup* opacity = nullptr;
    TriggerBox* trigger = nullptr;

    // Drawing layer of a whole tree, read on root objects: a higher layer is drawn above and
    // touched before every lower one, whatever the scene order (advertisements cover the game
    // this way). Within a layer, persistent trees come first, then the scene's. Set through
    // Runtime::setLayer.
    int layer = 0;
    DisplayHints display;

    // Persists across scene loads (set through Runtime::persistAcrossLoads).
    bool persistent = false;
    // Marked for destruction: nothing of it runs any more; it is freed at the end of the frame.
    bool destroyed = false;
    // Moved by a tween in the current frame, from this position (trigger contacts sweep it).
    bool sweptThisFrame = false;
    Vec3 sweepFrom;
    // Waiting for the next contact pass to compare its position (kept by Contacts).
    bool contactsMoved = false;

private:
    Runtime* runtime_;
    std::uint64_t id_;
    Vec3 local_;
    bool activeSelf_ = true;
    SceneObject* parent_ = nullptr;
    std::vector<SceneObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
};
