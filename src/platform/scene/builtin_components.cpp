/*
 * Tests a button's flags and its object's state, and passes presses to the target component.
 */
#include "platform/scene/builtin_components.hpp"

#include "platform/scene/scene_object.hpp"

bool Button::pressable() const {
    return interactable && enabled && !gameObject().destroyed && gameObject().activeInHierarchy();
}

void Button::press() {
    if (target && !handler.empty()) target->invoke(handler);
}
