/*
 * Adding a type stores a maker under its name; making one looks the name up and runs the maker, so
 * the caller owns a fresh component.
 */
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
    template <class T>
    void add(const std::string& name) {
        // A name added twice keeps the later maker.
        factories_[name] = []() -> std::unique_ptr<Component> { return makeComponent<T>(); };
    }
    std::unique_ptr<Component> make(const std::string& name) const {
        auto it = factories_.find(name);
        // An unknown name gives null.
        return it == factories_.end() ? nullptr : it->second();
    }
    bool has(const std::string& name) const { return factories_.count(name) > 0; }

private:
    std::map<std::string, Factory> factories_;
};
