#pragma once

// Where the 540 x 960 scene lies in the window: scaled as large as fits, keeping its shape,
// centred, with bars on the two sides that are left over. Everything is in output pixels (the
// drawable size, which on a high-density screen is larger than the window's size in points).
struct Letterbox {
    static constexpr float kSceneWidth = 540;
    static constexpr float kSceneHeight = 960;

    float scale = 1;        // output pixels per scene unit
    int x = 0, y = 0;       // the scene's top-left corner
    int width = 540, height = 960;

    static Letterbox fit(int outputWidth, int outputHeight);

    // The scene point under an output pixel position; false in the bars.
    bool toScene(float px, float py, float& sceneX, float& sceneY) const;
    // An output pixel edge for a scene coordinate.
    float pixelX(float sceneX) const { return static_cast<float>(x) + sceneX * scale; }
    float pixelY(float sceneY) const { return static_cast<float>(y) + sceneY * scale; }
};
