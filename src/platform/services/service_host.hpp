#pragma once
#include <functional>
#include <string>

#include "platform/scene/component.hpp"
#include "platform/scene/scene_object.hpp"

class Runtime;

// The persistent object a local service library lives on. What the library does later (a load that
// completes, the next poll of the push inbox) runs as a routine of this object: on the main
// thread, on the virtual clock, in a later frame than the call that asked for it, and never
// after the runtime has gone.
class ServiceHost : public Component {
public:
    // Runs `work` after `seconds` (0: in the next frame's timers).
    void after(double seconds, std::function<void()> work);
    // Runs `work` every `seconds` from now, until the object goes.
    void every(double seconds, std::function<void()> work);

    // Makes the object `name`, kept across scene loads, with a component of type T on it.
    template <class T>
    static T& make(Runtime& runtime, std::string name);

private:
    Routine runLater(double seconds, std::function<void()> work);
    Routine runEvery(double seconds, std::function<void()> work);
    static SceneObject& makeObject(Runtime& runtime, std::string name);
};

template <class T>
T& ServiceHost::make(Runtime& runtime, std::string name) {
    SceneObject& object = makeObject(runtime, std::move(name));
    return object.addComponent<T>();
}
