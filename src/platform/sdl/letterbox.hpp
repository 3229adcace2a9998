#pragma once
#include "platform/host/screen_fit.hpp"

// Where the scene lies in the window: the screen fit (ScreenFit) in whole output pixels, the
// drawable size, which on a high-density screen is larger than the window's size in points.
struct Letterbox {
    static constexpr float kSceneWidth = ::kSceneWidth;
    static constexpr float kSceneHeight = ::kSceneHeight;

    float scale = 1;   // output pixels per scene unit
    int x = 0, y = 0;  // the scene's top-left corner
    int width = static_cast<int>(kSceneWidth), height = static_cast<int>(kSceneHeight);

    static Letterbox fit(int outputWidth, int outputHeight);

    // The scene point under an output pixel position; false in the bars.
    bool toScene(float px, float py, float& sceneX, float& sceneY) const;
    // An output pixel edge for a scene coordinate.
    float pixelX(float sceneX) const { return static_cast<float>(x) + sceneX * scale; }
    float pixelY(float sceneY) const { return static_cast<float>(y) + sceneY * scale; }
};
