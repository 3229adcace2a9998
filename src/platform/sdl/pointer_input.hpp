#pragma once
#include <SDL.h>

// A contact coming down or lifting, from the mouse or a finger, in output pixels.
struct PointerEvent {
    enum class Phase { Down, Up } phase = Phase::Down;
    int id = 0;  // kMouse, or the finger's id
    float x = 0, y = 0;
    static constexpr int kMouse = -1;
};

// The size of the window in points and of what is drawn in pixels; they differ on high-density
// screens, where mouse positions come in points and touches as fractions of the window.
struct WindowGeometry {
    int windowWidth = 0, windowHeight = 0;
    int outputWidth = 0, outputHeight = 0;
};

// Turns an event into a contact, if it is one: the left mouse button, or a finger. A touch
// arrives twice on platforms that also send a mouse event made from it (marked
// SDL_TOUCH_MOUSEID), and a click twice where touches are made from the mouse (marked
// SDL_MOUSE_TOUCHID): the copies are dropped, so each tap is one contact.
bool pointerFromEvent(const SDL_Event& event, const WindowGeometry& geometry, PointerEvent& out);

// Whether the event is the back key going down or up (Escape, Android's back).
bool isBackKey(const SDL_Event& event);
