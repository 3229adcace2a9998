#pragma once
#include <optional>
#include <string>

#include "platform/motion/geometry.hpp"
#include "platform/scene/component.hpp"

// The built-in parts a scene file can give an object.

// Shows a sprite over the object's area. An image blocks touches to what lies beneath it.
class Image : public Component {
public:
    Sprite sprite;
    // Colour multiplied into the picture, RGBA 0..255; white leaves it unchanged.
    unsigned char tint[4] = {255, 255, 255, 255};
    bool blocksInput = true;
};

// A line of text drawn in the object's area.
class Label : public Component {
public:
    std::string text;
    float fontSize = 24;
    unsigned char color[4] = {255, 255, 255, 255};
    enum class Align { Left, Center, Right } align = Align::Center;
};

// A pressable area: a press runs the named operation of the target component, if the button is
// enabled and interactable and its object is shown.
class Button : public Component {
public:
    bool interactable = true;
    bool enabled = true;
    Component* target = nullptr;
    std::string handler;          // empty: a button that marks something but does nothing when pressed
    std::optional<int> argument;  // given to a handler that takes a number

    bool pressable() const;
    // Runs the handler; the caller has checked pressable().
    void press();
};

// Opacity 0..1 of the object and everything under it.
class OpacityGroup : public Component {
public:
    float alpha = 1;
};

// An axis-aligned trigger box centred on the object; contacts are reported to the components of
// both objects when boxes begin to touch.
class TriggerBox : public Component {
public:
    Size2 size;
};
