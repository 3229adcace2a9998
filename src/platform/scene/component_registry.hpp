#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/scene/component.hpp"

// Scene files name component types; this maps each name to a maker.
class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;
    // Components of type T made with `args` (the same for every one made under this name).
    template <class T, class... Args>
    void add(const std::string& name, Args... args) {
        factories_[name] = [args...]() -> std::unique_ptr<Component> { return makeComponent<T>(args...); };
    }
    std::unique_ptr<Component> make(const std::string& name) const {
        auto it = factories_.find(name);
        return it == factories_.end() ? nullptr : it->second();
    }
    bool has(const std::string& name) const { return factories_.count(name) > 0; }

private:
    std::map<std::string, Factory> factories_;
};
