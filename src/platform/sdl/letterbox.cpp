/*
 * Centres the scaled scene in the output and maps pixels back to scene units. An empty output gets
 * scale 0, which toScene() refuses before dividing.
 */
#include "platform/sdl/letterbox.hpp"

#include <algorithm>
#include <cmath>

Letterbox Letterbox::fit(int outputWidth, int outputHeight) {
    Letterbox box;
    if (outputWidth <= 0 || outputHeight <= 0) {
        box.scale = 0;
        box.width = box.height = 0;
        return box;
    }
    box.scale = ScreenFit::fit(static_cast<float>(outputWidth), static_cast<float>(outputHeight)).scale;
    // Rounding may go up, so the output size caps it.
    box.width = std::min(outputWidth, static_cast<int>(std::lround(kSceneWidth * box.scale)));
    box.height = std::min(outputHeight, static_cast<int>(std::lround(kSceneHeight * box.scale)));
    // An odd spare pixel goes to the right or bottom: 101 - 100 gives 0 here.
    box.x = (outputWidth - box.width) / 2;
    box.y = (outputHeight - box.height) / 2;
    return box;
}

bool Letterbox::toScene(float px, float py, float& sceneX, float& sceneY) const {
    if (scale <= 0) return false;
    // Right and bottom edges are exclusive.
    if (px < static_cast<float>(x) || py < static_cast<float>(y) || px >= static_cast<float>(x + width) ||
        py >= static_cast<float>(y + height))
        return false;
    sceneX = (px - static_cast<float>(x)) / scale;
    sceneY = (py - static_cast<float>(y)) / scale;
    return true;
}
