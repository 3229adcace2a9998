#pragma once
#include <SDL.h>

// A press in output pixels, from a mouse click or a touch.
struct PointerPress {
    float x = 0, y = 0;
};

// The size of the window in points and of what is drawn in pixels; they differ on high-density
// screens, where mouse positions come in points and touches as fractions of the window.
struct WindowGeometry {
    int windowWidth = 0, windowHeight = 0;
    int outputWidth = 0, outputHeight = 0;
};

// Turns an event into a press, if it is one: the left mouse button going down, or a finger
// touching. A touch arrives twice on platforms that also send a mouse event made from it
// (marked SDL_TOUCH_MOUSEID), and a click twice where touches are made from the mouse (marked
// SDL_MOUSE_TOUCHID): the copies are dropped, so each tap presses once.
bool pressFromEvent(const SDL_Event& event, const WindowGeometry& geometry, PointerPress& press);

// Whether the event is the back key going down or up (Escape, Android's back).
bool isBackKey(const SDL_Event& event);
