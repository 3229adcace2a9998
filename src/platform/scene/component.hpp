#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/scene/binder.hpp"
#include "platform/time/routine.hpp"

class SceneObject;
class Runtime;
class Component;

// A named operation of a component: what delayed calls, tween completions, button presses and
// routines started by name resolve to. One of the two calls is set: most operations take
// nothing, a few a whole number (the pawn a button stands for).
struct Operation {
    std::string_view name;
    void (*call)(Component&) = nullptr;
    void (*callWith)(Component&, int) = nullptr;
};
using OperationTable = std::vector<Operation>;

namespace detail {
template <class T>
struct MemberOf;
template <class C, class R>
struct MemberOf<R (C::*)()> {
    using Class = C;
    using Result = R;
};
template <class C, class R>
struct MemberOf<R (C::*)(int)> {
    using Class = C;
    using Result = R;
};
}  // namespace detail

// Calls a member operation; one returning a Routine is started as a routine of its component.
template <auto Method>
void callOperation(Component& c);

template <auto Method>
void callOperationWith(Component& c, int argument);

// One entry of an operation table, written once per operation: LUDO_OP(GameScript, DiceRoll).
#define LUDO_OP(Class, Name) \
    Operation { #Name, &callOperation < &Class::Name> }
// The same for an operation that takes a whole number: LUDO_OP_WITH(GameScript, movePawn).
#define LUDO_OP_WITH(Class, Name) \
    Operation { #Name, nullptr, &callOperationWith < &Class::Name> }

class Component {
public:
    virtual ~Component() = default;

    // Lifecycle, called by the runtime: Awake when the object comes to life (all objects of a
    // scene wake before any starts), Start once before its first frame, Update each frame while
    // the object is shown, OnDestroy when the object goes away.
    virtual void Awake() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnDestroy() {}
    // The object's trigger box began to touch the box of an object this component listens to.
    virtual void OnTriggerEnter2D(SceneObject& /*other*/) {}
    // Whether this component listens to contacts with `other`. Contacts that no component on
    // either side listens to are neither tracked nor tested, so a frame in which a box glides past boxes
    // nobody listens for costs nothing. It is asked when the shown boxes change, so the answer
    // must depend only on what stays the same while both boxes exist (their names and tags, not
    // their places). By default a component listens to every box when its type has an
    // OnTriggerEnter2D of its own.
    virtual bool listensTo(const SceneObject& /*other*/) const { return hasTriggerEnter; }

    // The scene references and values this component takes from its scene file.
    virtual void bind(Binder& /*b*/) {}
    // The operations this component can be asked for by name.
    virtual const OperationTable& operations() const;
    // Whether Update does anything; components that say no cost nothing per frame.
    virtual bool wantsUpdate() const { return false; }
    // Whether Update only reacts to input (the back key): frames without input can then be
    // passed over without calling it. The answer is a property of the component's type: it is
    // asked once, when the runtime lists the components it updates.
    virtual bool updatesOnlyOnInput() const { return false; }
    // Adds this component's fields to the headless run's state record.
    virtual void writeState(nlohmann::ordered_json& /*state*/) const {}

    // Runs the named operation; an unknown name is a reported error (Runtime::reportError), as is one given a
    // number it does not take or not given one it needs.
    void invoke(std::string_view name);
    void invoke(std::string_view name, int argument);
    bool hasOperation(std::string_view name) const { return findOperation(name) != nullptr; }
    // The operation of this name in the type's table, null when there is none.
    const Operation* findOperation(std::string_view name) const;
    // Runs one of the type's own operations, found before (a delayed call keeps the one it
    // found); nothing runs on a destroyed object.
    void run(const Operation& operation);

    // Calls the named operation of this component after `seconds` of the virtual clock.
    void invokeLater(std::string_view name, double seconds);
    // Starts a routine owned by this component's object: it runs until its first wait now.
    void startRoutine(Routine routine);
    void startRoutine(std::string_view name);

    SceneObject& gameObject() const { return *object_; }
    Runtime& runtime() const;

    // Set by the runtime when the component is attached.
    void attach(SceneObject* object) { object_ = object; }
    bool started = false;
    // Whether the component's type has an Update of its own; those without are never looked at
    // per frame. Set where the type is known (the registry, addComponent); true otherwise.
    bool hasUpdate = true;
    // Likewise, whether the type has an OnTriggerEnter2D of its own.
    bool hasTriggerEnter = true;

private:
    SceneObject* object_ = nullptr;
};

// Whether T, or a base of it below Component, declares Update.
template <class T>
constexpr bool declaresUpdate = !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
// Whether T, or a base of it below Component, declares OnTriggerEnter2D.
template <class T>
constexpr bool declaresTriggerEnter =
    !std::is_same_v<decltype(&T::OnTriggerEnter2D), void (Component::*)(SceneObject&)>;

// A component of type T, made where the type is known (the registry, addComponent), told which
// callbacks its type has of its own.
template <class T, class... Args>
std::unique_ptr<T> makeComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    c->hasUpdate = declaresUpdate<T>;
    c->hasTriggerEnter = declaresTriggerEnter<T>;
    return c;
}

template <auto Method>
void callOperationWith(Component& c, int argument) {
    using Info = detail::MemberOf<decltype(Method)>;
    static_assert(std::is_same_v<typename Info::Result, void>);
    (static_cast<typename Info::Class&>(c).*Method)(argument);
}

template <auto Method>
void callOperation(Component& c) {
    using Info = detail::MemberOf<decltype(Method)>;
    auto& self = static_cast<typename Info::Class&>(c);
    if constexpr (std::is_same_v<typename Info::Result, Routine>) {
        self.startRoutine((self.*Method)());
    } else {
        (self.*Method)();
    }
}
