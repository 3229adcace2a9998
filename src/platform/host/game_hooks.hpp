#pragma once
#include <functional>
#include <memory>
#include <string>

class Runtime;

// Stands in for every person during an --autoplay run; the game supplies it.
class Autoplayer {
public:
    virtual ~Autoplayer() = default;
    // Called after every frame: taps what a person would tap, once its pause has passed.
    virtual void afterFrame(Runtime& runtime) = 0;
    // The earliest time at which it may want to act without anything else happening.
    virtual double nextDue(const Runtime& runtime) const = 0;
};

// What the game adds to a run: its component types, and its autoplayer.
struct GameHooks {
    std::function<void(Runtime&)> registerComponents;
    std::function<std::unique_ptr<Autoplayer>()> makeAutoplayer;
    std::string firstScene = "Main Menu";
};
