/*
 * Runs delayed and repeated work as routines started on this component, each waiting first and
 * then calling the work.
 */
#include "platform/services/service_host.hpp"

#include "platform/scene/runtime.hpp"
#include "platform/scene/scene_object.hpp"

// Parameters are by value so that the suspended coroutine owns them after the caller has returned.
Routine ServiceHost::runLater(double seconds, std::function<void()> work) {
    co_await Wait(seconds);
    work();
}

void ServiceHost::after(double seconds, std::function<void()> work) {
    startRoutine(runLater(seconds, std::move(work)));
}

// The first call comes after one full wait, not at once.
Routine ServiceHost::runEvery(double seconds, std::function<void()> work) {
    for (;;) {
        co_await Wait(seconds);
        work();
    }
}

void ServiceHost::every(double seconds, std::function<void()> work) {
    startRoutine(runEvery(seconds, std::move(work)));
}

SceneObject& ServiceHost::makeObject(Runtime& runtime, std::string name) {
    SceneObject& object = runtime.createObject(std::move(name));
    runtime.persistAcrossLoads(object);
    return object;
}
