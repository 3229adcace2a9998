/*
 * Turns operation names into calls on a component: at once, after a delay or as a routine. Each
 * way in looks the name up in the type's table and reports an unknown one through the runtime.
 * Running, scheduling and reporting go through object_, so attach() must come first.
 */
#include "platform/scene/component.hpp"

#include "platform/scene/runtime.hpp"
#include "platform/scene/scene_object.hpp"

const OperationTable& Component::operations() const {
    static const OperationTable none;
    return none;
}

// The result points into the type's table and a delayed call keeps it, so an operations() override
// must return a table that outlives the wait unchanged.
const Operation* Component::findOperation(std::string_view name) const {
    for (const Operation& op : operations())
        if (op.name == name) return &op;
    return nullptr;
}

void Component::run(const Operation& operation) {
    if (object_->destroyed) return;
    // An operation that needs a number has no `call`; invokeLater accepts one all the same, so its
    // error appears only when the delay ends.
    if (operation.call)
        operation.call(*this);
    else
        runtime().reportError("operation '" + std::string(operation.name) + "' on object '" + object_->name +
                              "' needs a number");
}

void Component::invoke(std::string_view name) {
    if (object_->destroyed) return;  // nothing runs on a destroyed object
    if (const Operation* op = findOperation(name)) {
        run(*op);
        return;
    }
    runtime().reportError("no operation '" + std::string(name) + "' on object '" + object_->name + "'");
}

void Component::invoke(std::string_view name, int argument) {
    if (object_->destroyed) return;
    const Operation* op = findOperation(name);
    if (op && op->callWith) {
        op->callWith(*this, argument);
        return;
    }
    // An entry with only `call` gives "operation 'x' on object 'y' takes no number".
    runtime().reportError((op ? "operation '" : "no operation '") + std::string(name) + "' on object '" +
                          object_->name + (op ? "' takes no number" : "'"));
}

void Component::invokeLater(std::string_view name, double seconds) {
    if (object_->destroyed) return;
    // Found now, once: the tables are fixed per type, so the call runs the same operation.
    if (const Operation* op = findOperation(name)) {
        runtime().scheduler().callLater([this, op] { run(*op); }, seconds, object_->id());
        return;
    }
    runtime().reportError("delayed call of unknown operation '" + std::string(name) + "' on object '" +
                          object_->name + "'");
}

void Component::startRoutine(Routine routine) {
    if (object_->destroyed) return;
    runtime().scheduler().start(routine.release(), object_->id());
}

void Component::startRoutine(std::string_view name) {
    if (!hasOperation(name)) {
        runtime().reportError("routine '" + std::string(name) + "' is not an operation of object '" +
                              object_->name + "'");
        return;
    }
    // An operation that returns no Routine passes the check too, and runs as a plain call.
    invoke(name);
}

Runtime& Component::runtime() const { return object_->runtime(); }
