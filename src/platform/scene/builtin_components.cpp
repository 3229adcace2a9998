/*
 * Answers whether a button can take a press, and forwards a press by operation name, with the
 * number if one is set.
 */
#include "platform/scene/builtin_components.hpp"

#include "platform/scene/scene_object.hpp"

bool Button::pressable() const {
    return interactable && enabled && !gameObject().destroyed && gameObject().activeInHierarchy();
}

void Button::press() {
    if (!target || handler.empty()) return;
    if (argument)
        target->invoke(handler, *argument);
    else
        target->invoke(handler);
}
