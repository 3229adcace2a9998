#include "pointer_input.hpp"

bool pressFromEvent(const SDL_Event& event, const WindowGeometry& g, PointerPress& press) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN: {
            if (event.button.which == SDL_TOUCH_MOUSEID) return false;
            if (event.button.button != SDL_BUTTON_LEFT) return false;
            if (g.windowWidth <= 0 || g.windowHeight <= 0) return false;
            // Points to pixels.
            press.x = (static_cast<float>(event.button.x) + 0.5f) * static_cast<float>(g.outputWidth) /
                      static_cast<float>(g.windowWidth);
            press.y = (static_cast<float>(event.button.y) + 0.5f) * static_cast<float>(g.outputHeight) /
                      static_cast<float>(g.windowHeight);
            return true;
        }
        case SDL_FINGERDOWN:
            if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) return false;
            press.x = event.tfinger.x * static_cast<float>(g.outputWidth);
            press.y = event.tfinger.y * static_cast<float>(g.outputHeight);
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
