/*
 * Checks the letterbox arithmetic for a 540 by 960 scene: fit turns a screen size into one scale
 * and two offsets, and toScene takes a screen point back through them, answering false on the
 * bars.
 */
#include "platform/host/screen_fit.hpp"

#include <gtest/gtest.h>

namespace {

TEST(ScreenFit, FitsThePortraitSceneWholeAndCentred) {
    struct Case {
        const char* what;
        float w, h;
        float scale, x, y;
    } cases[] = {
        {"exact size", 540, 960, 1, 0, 0},
        {"phone taller than 9:16: bars above and below", 390, 844, 390.0f / 540, 0,
         (844 - 960 * 390.0f / 540) / 2},
        {"landscape screen: bars left and right", 1920, 1080, 1080.0f / 960, (1920 - 540 * 1080.0f / 960) / 2,
         0},
        {"twice the size", 1080, 1920, 2, 0, 0},
    };
    // Worked case, 390 by 844: the width is the tighter side, so the scale is 390 / 540, about
    // 0.722; the scene is then 693.3 high, and half of the 150.7 left over puts it at y = 75.3.
    for (const Case& c : cases) {
        ScreenFit box = ScreenFit::fit(c.w, c.h);
        EXPECT_FLOAT_EQ(box.scale, c.scale) << c.what;
        EXPECT_NEAR(box.offsetX, c.x, 1e-3) << c.what;
        EXPECT_NEAR(box.offsetY, c.y, 1e-3) << c.what;
    }
}

TEST(ScreenFit, MapsScreenPointsToSceneAndRefusesTheBars) {
    ScreenFit box = ScreenFit::fit(390, 844);  // bars of about 75 pixels above and below
    struct Case {
        float x, y;
        bool inside;
        float sx, sy;
    } cases[] = {
        {195, 422, true, 270, 480},    // the centre is the centre
        {195, 10, false, 0, 0},        // the top bar
        {195, 835, false, 0, 0},       // the bottom bar
        {0, box.offsetY, true, 0, 0},  // the scene's top-left corner
        {389.9f, 422, true, 539.86f, 480},
    };
    for (const Case& c : cases) {
        float sx = 0, sy = 0;
        EXPECT_EQ(box.toScene(c.x, c.y, sx, sy), c.inside) << c.x << "," << c.y;
        // On a bar just the answer counts; what sx and sy hold then is left open.
        if (c.inside) {
            EXPECT_NEAR(sx, c.sx, 0.05) << c.x << "," << c.y;
            EXPECT_NEAR(sy, c.sy, 0.05) << c.x << "," << c.y;
        }
    }
}

TEST(ScreenFit, AnEmptyScreenKeepsAUsableBox) {
    // A zero size must give scale 1 and not 0, since mapping back needs a scale it can divide by.
    ScreenFit box = ScreenFit::fit(0, 0);
    float sx, sy;
    EXPECT_EQ(box.scale, 1);
    EXPECT_TRUE(box.toScene(10, 10, sx, sy));
}

}  // namespace
