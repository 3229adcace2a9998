/*
 * Decides whether a button accepts presses and forwards them to its target by name.
 */
#include "parts.hpp"

#include "scene_object.hpp"

bool Button::pressable() const {
    return interactable && enabled && !gameObject().destroyed && gameObject().activeInHierarchy();
}

void Button::press() {
    if (target && !handler.empty()) target->invoke(handler);
}
