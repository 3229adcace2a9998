// The window's pure pieces: where the scene lies in the window, which events are presses, the
// back key frame by frame, and when frames run.
#include <gtest/gtest.h>

#include <limits>

#include "platform/host/tap_filter.hpp"
#include "platform/sdl/frame_pacer.hpp"
#include "platform/sdl/letterbox.hpp"
#include "platform/sdl/pointer_input.hpp"

namespace {

// The scene is 540 x 960 units, and the smaller of the two ratios sets the scale. For 1920 x 1080
// that is 1080 / 960 = 1.125; the width 607.5 becomes 608 whole pixels, and (1920 - 608) / 2 = 656
// is left on either side.
TEST(Letterbox, FitsTheSceneKeepingItsShape) {
    struct Case {
        int w, h;
        float scale;
        int x, y, width, height;
    } cases[] = {
        {540, 960, 1.0f, 0, 0, 540, 960},         // exactly the scene
        {1080, 1920, 2.0f, 0, 0, 1080, 1920},     // a high-density screen
        {1000, 960, 1.0f, 230, 0, 540, 960},      // too wide: bars left and right
        {540, 1200, 1.0f, 0, 120, 540, 960},      // too tall: bars above and below
        {1920, 1080, 1.125f, 656, 0, 608, 1080},  // a landscape monitor
        {270, 480, 0.5f, 0, 0, 270, 480},
    };
    for (const Case& c : cases) {
        Letterbox b = Letterbox::fit(c.w, c.h);
        EXPECT_FLOAT_EQ(b.scale, c.scale) << c.w << "x" << c.h;
        EXPECT_EQ(b.x, c.x) << c.w << "x" << c.h;
        EXPECT_EQ(b.y, c.y) << c.w << "x" << c.h;
        EXPECT_EQ(b.width, c.width) << c.w << "x" << c.h;
        EXPECT_EQ(b.height, c.height) << c.w << "x" << c.h;
    }
}

TEST(Letterbox, PixelsMapBackToTheSceneAndTheBarsToNothing) {
    Letterbox b = Letterbox::fit(1000, 960);  // bars of 230 pixels on either side
    // Values the mapping would not give for these points, so outputs left unwritten would show.
    float x = -1, y = -1;
    ASSERT_TRUE(b.toScene(230, 0, x, y));
    EXPECT_FLOAT_EQ(x, 0);
    EXPECT_FLOAT_EQ(y, 0);
    ASSERT_TRUE(b.toScene(230 + 270, 480, x, y));
    EXPECT_FLOAT_EQ(x, 270);
    EXPECT_FLOAT_EQ(y, 480);
    // The left edge belongs to the scene and the right one does not: 230 is inside, while 230 +
    // 540 = 770 is already the bar.
    for (float px : {0.0f, 229.9f, 770.0f, 999.0f}) EXPECT_FALSE(b.toScene(px, 480, x, y)) << px;

    // The scale is 1080 / 540 = 2, so the scene is 1920 pixels high and (2400 - 1920) / 2 = 240
    // are left above it. Pixel 1240 is then (1240 - 240) / 2 = 500 units down.
    Letterbox dense = Letterbox::fit(1080, 2400);  // 2 pixels a unit, bars above and below
    ASSERT_TRUE(dense.toScene(540, 240 + 1000, x, y));
    EXPECT_FLOAT_EQ(x, 270);
    EXPECT_FLOAT_EQ(y, 500);
    EXPECT_FALSE(dense.toScene(540, 100, x, y));
    // A window without size has a scale of nothing to divide by, so no point may map into the
    // scene.
    EXPECT_FALSE(Letterbox::fit(0, 0).toScene(0, 0, x, y)) << "a minimised window";
}

// Makes a button event as SDL would send it. `which` tells a real mouse from SDL_TOUCH_MOUSEID,
// the mark SDL puts on mouse events it derives from a touch.
SDL_Event mouse(Uint32 type, Sint32 x, Sint32 y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// SDL gives finger positions as fractions of the window from 0 to 1, not as pixels. The default
// device is an ordinary one; SDL_MOUSE_TOUCHID marks touches derived from the mouse.
SDL_Event finger(Uint32 type, float x, float y, SDL_TouchID device = 7, SDL_FingerID id = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// Feeds events through the window's contact reading and the tap filter, as the window does;
// answers the number of taps.
int taps(const std::vector<SDL_Event>& events) {
    // Window and drawing have the same size here, so a point is a pixel.
    WindowGeometry g{540, 960, 540, 960};
    TapFilter filter;
    int n = 0;
    for (const SDL_Event& e : events) {
        PointerEvent p;
        // Events that are not contacts stop here, such as those of the right button.
        if (!pointerFromEvent(e, g, p)) continue;
        // A press alone counts nothing; the tap is counted on the lift, if the filter accepts it
        // as the end of a press.
        if (p.phase == PointerEvent::Phase::Down)
            filter.down(p.id, p.x, p.y);
        else if (filter.up(p.id, p.x, p.y))
            ++n;
    }
    return n;
}

TEST(PointerInput, ATapPressesOnceEvenWhenItArrivesTwice) {
    const Uint32 MD = SDL_MOUSEBUTTONDOWN, MU = SDL_MOUSEBUTTONUP, FD = SDL_FINGERDOWN, FU = SDL_FINGERUP;
    // In the two doubled cases both events mean the same spot, since half of 540 x 960 is (270,
    // 480). They arrive interleaved, as down, down, up, up, and must still make one tap.
    struct Case {
        const char* what;
        std::vector<SDL_Event> events;
        int taps;
    } cases[] = {
        {"a click", {mouse(MD, 10, 20), mouse(MU, 10, 20)}, 1},
        {"a touch", {finger(FD, 0.5f, 0.5f), finger(FU, 0.5f, 0.5f)}, 1},
        {"a touch with the mouse events made from it",
         {finger(FD, 0.5f, 0.5f), mouse(MD, 270, 480, SDL_TOUCH_MOUSEID), finger(FU, 0.5f, 0.5f),
          mouse(MU, 270, 480, SDL_TOUCH_MOUSEID)},
         1},
        {"a click with the touches made from it",
         {mouse(MD, 270, 480), finger(FD, 0.5f, 0.5f, SDL_MOUSE_TOUCHID), mouse(MU, 270, 480),
          finger(FU, 0.5f, 0.5f, SDL_MOUSE_TOUCHID)},
         1},
        {"the right button",
         {mouse(MD, 10, 20, 0, SDL_BUTTON_RIGHT), mouse(MU, 10, 20, 0, SDL_BUTTON_RIGHT)},
         0},
        {"a lift without a press", {mouse(MU, 10, 20)}, 0},
        {"two clicks", {mouse(MD, 10, 20), mouse(MU, 10, 20), mouse(MD, 10, 20), mouse(MU, 10, 20)}, 2},
    };
    for (const Case& c : cases) EXPECT_EQ(taps(c.events), c.taps) << c.what;
}

TEST(PointerInput, PositionsComeOutInDrawnPixels) {
    // A high-density screen: the window is 540 x 960 points, drawn in 1080 x 1920 pixels.
    WindowGeometry g{540, 960, 1080, 1920};
    PointerEvent p;
    ASSERT_TRUE(pointerFromEvent(mouse(SDL_MOUSEBUTTONDOWN, 100, 200), g, p));
    EXPECT_EQ(p.phase, PointerEvent::Phase::Down);
    EXPECT_EQ(p.id, PointerEvent::kMouse);
    // Each point is two pixels wide, and half a point is added to reach its middle: (100 + 0.5) x
    // 2 = 201, and (200 + 0.5) x 2 = 401.
    EXPECT_FLOAT_EQ(p.x, 201);  // the middle of point 100
    EXPECT_FLOAT_EQ(p.y, 401);
    ASSERT_TRUE(pointerFromEvent(finger(SDL_FINGERUP, 0.25f, 0.5f), g, p));
    EXPECT_EQ(p.phase, PointerEvent::Phase::Up);
    EXPECT_NE(p.id, PointerEvent::kMouse);
    // A finger's fraction is taken of the drawn size directly, with no half point: 0.25 x 1080 =
    // 270 and 0.5 x 1920 = 960.
    EXPECT_FLOAT_EQ(p.x, 270);
    EXPECT_FLOAT_EQ(p.y, 960);
}

TEST(PointerInput, EscapeAndAndroidBackAreTheBackKey) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    for (SDL_Keycode k : {SDLK_ESCAPE, SDLK_AC_BACK}) {
        e.key.keysym.sym = k;
        EXPECT_TRUE(isBackKey(e)) << k;
    }
    e.key.keysym.sym = SDLK_BACKSPACE;
    EXPECT_FALSE(isBackKey(e));
}

TEST(FramePacer, KeepsTheTargetRateWhileActive) {
    FramePacer p;
    p.setTargetRate(30);
    // Sets the beat: at 30 frames a second the next frame is due at about 1.0333.
    p.frameRan(1.0);
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_NEAR(p.secondsToNextFrame(1.0, true, inf), 1.0 / 30, 1e-9);
    // At 1.02 some 0.0133 seconds remain until then; at 1.05 the time has passed, and the answer
    // is 0, not a negative wait.
    EXPECT_NEAR(p.secondsToNextFrame(1.02, true, inf), 1.0 / 30 - 0.02, 1e-9);
    EXPECT_EQ(p.secondsToNextFrame(1.05, true, inf), 0) << "late: at once";
    // The beat holds when frames run a little late...
    p.frameRan(1.0 + 1.0 / 30 + 0.002);
    // The next frame is counted from when this one was due, 1.0333, not from 1.0353 when it ran.
    // So 0.0313 seconds remain, and small delays do not add up.
    EXPECT_NEAR(p.secondsToNextFrame(1.0 + 1.0 / 30 + 0.002, true, inf), 1.0 / 30 - 0.002, 1e-9);
    // ...and starts again after a stall instead of rushing.
    p.frameRan(5.0);
    // Counting on from the old beat would make a long row of frames due at once; instead a full
    // period is waited from 5.0.
    EXPECT_NEAR(p.secondsToNextFrame(5.0, true, inf), 1.0 / 30, 1e-9);
}

TEST(FramePacer, IdleWaitsForWhatFallsDueOrForInput) {
    FramePacer p;
    p.setTargetRate(30);
    p.frameRan(1.0);
    const double inf = std::numeric_limits<double>::infinity();
    // The last argument is the time at which something next falls due, on the same clock as the
    // first. Infinity stands for nothing, and comes back as the answer.
    EXPECT_EQ(p.secondsToNextFrame(1.0, false, inf), inf) << "nothing due: only input wakes it";
    EXPECT_NEAR(p.secondsToNextFrame(1.0, false, 3.5), 2.5, 1e-9);
    // Due in 0.01 seconds, but the last frame ran at 1.0, so the wait is stretched to a whole
    // period of 0.0333.
    EXPECT_NEAR(p.secondsToNextFrame(1.0, false, 1.01), 1.0 / 30, 1e-9) << "still one frame apart";
    EXPECT_EQ(p.secondsToNextFrame(4.0, false, 3.5), 0) << "overdue: at once";
}

TEST(FramePacer, TheSceneChoosesTheRate) {
    FramePacer p;
    // A rate below zero is no rate to divide by; the period falls back on the default until a
    // scene sets its own.
    p.setTargetRate(-1);
    EXPECT_NEAR(p.period(), 1.0 / FramePacer::kDefaultRate, 1e-12) << "the platform's default";
    p.setTargetRate(30);
    EXPECT_NEAR(p.period(), 1.0 / 30, 1e-12);
}

}  // namespace
