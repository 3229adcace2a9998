#include "service_host.hpp"

#include "../runtime.hpp"
#include "../scene_object.hpp"

Routine ServiceHost::runLater(double seconds, std::function<void()> work) {
    co_await Wait(seconds);
    work();
}

void ServiceHost::after(double seconds, std::function<void()> work) {
    startRoutine(runLater(seconds, std::move(work)));
}

void ServiceHost::every(double seconds, std::function<bool()> glance, std::function<bool()> work) {
    if (gameObject().destroyed) return;
    runtime().scheduler().every(seconds, std::move(glance), std::move(work), gameObject().id());
}

SceneObject& ServiceHost::makeObject(Runtime& runtime, std::string name) {
    SceneObject& object = runtime.createObject(std::move(name));
    runtime.DontDestroyOnLoad(object);
    return object;
}
