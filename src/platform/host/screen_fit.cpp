/*
 * Maps screen points to the scene with one scale and two offsets: a 1080 x 1200 screen gives
 * min(2, 1.25) = 1.25 and side bars of (1080 - 675) / 2 = 202.5.
 */
#include "platform/host/screen_fit.hpp"

#include <algorithm>

ScreenFit ScreenFit::fit(float screenWidth, float screenHeight) {
    ScreenFit box;
    // The default scale of 1 keeps toScene from dividing by zero.
    if (screenWidth <= 0 || screenHeight <= 0) return box;
    box.scale = std::min(screenWidth / kSceneWidth, screenHeight / kSceneHeight);
    box.offsetX = (screenWidth - kSceneWidth * box.scale) / 2;
    box.offsetY = (screenHeight - kSceneHeight * box.scale) / 2;
    return box;
}

bool ScreenFit::toScene(float screenX, float screenY, float& sceneX, float& sceneY) const {
    sceneX = (screenX - offsetX) / scale;
    sceneY = (screenY - offsetY) / scale;
    return sceneX >= 0 && sceneX < kSceneWidth && sceneY >= 0 && sceneY < kSceneHeight;
}
