#pragma once
#include "platform/motion/geometry.hpp"

// The 540 x 960 portrait scene fitted whole into a screen of another shape: scaled evenly and
// centred, with bars on the two sides that have room to spare. Screen units are whatever the
// backend measures in (window pixels, a page's CSS pixels).
struct ScreenFit {
    static constexpr float kSceneWidth = ::kSceneWidth;
    static constexpr float kSceneHeight = ::kSceneHeight;

    float scale = 1;
    float offsetX = 0, offsetY = 0;  // where the scene's top-left corner lands on the screen

    static ScreenFit fit(float screenWidth, float screenHeight);
    // A screen point in scene units; false when it falls on a bar, outside the scene.
    bool toScene(float screenX, float screenY, float& sceneX, float& sceneY) const;
};
