/*
 * Reduces SDL's mouse and touch events to one kind of contact in output pixels, and recognises the
 * back key. Both functions keep no state, and `out` is written only when pointerFromEvent()
 * returns true.
 */
#include "platform/sdl/pointer_input.hpp"

bool pointerFromEvent(const SDL_Event& event, const WindowGeometry& g, PointerEvent& out) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (event.button.which == SDL_TOUCH_MOUSEID) return false;
            if (event.button.button != SDL_BUTTON_LEFT) return false;
            // The window size is the divisor below; a window with no size gives no contact.
            if (g.windowWidth <= 0 || g.windowHeight <= 0) return false;
            out.phase =
                event.type == SDL_MOUSEBUTTONDOWN ? PointerEvent::Phase::Down : PointerEvent::Phase::Up;
            // In an 800-point window with 1600 pixels of output, point 10 covers pixels 20 and 21,
            // and 10.5 * 1600 / 800 gives 21, the boundary between them.
            out.id = PointerEvent::kMouse;
            // The middle of the point, in pixels.
            out.x = (static_cast<float>(event.button.x) + 0.5f) * static_cast<float>(g.outputWidth) /
                    static_cast<float>(g.windowWidth);
            out.y = (static_cast<float>(event.button.y) + 0.5f) * static_cast<float>(g.outputHeight) /
                    static_cast<float>(g.windowHeight);
            return true;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
            if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) return false;
            out.phase = event.type == SDL_FINGERDOWN ? PointerEvent::Phase::Down : PointerEvent::Phase::Up;
            // Finger ids are small counters per touch screen; they never reach kMouse.
            out.id = static_cast<int>(event.tfinger.fingerId & 0x3fffffff);
            // Touches are already fractions of the window, so 0.25 of a 1600-pixel output is 400
            // and no window size is needed.
            out.x = event.tfinger.x * static_cast<float>(g.outputWidth);
            out.y = event.tfinger.y * static_cast<float>(g.outputHeight);
            return true;
        default:
            return false;
    }
}

bool isBackKey(const SDL_Event& event) {
    if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) return false;
    SDL_Keycode key = event.key.keysym.sym;
    return key == SDLK_ESCAPE || key == SDLK_AC_BACK;
}
