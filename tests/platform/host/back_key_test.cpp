/*
 * Feeds a BackKey scripted key events and checks what each frame after them is told. A step's
 * events all go in before its single takeFrame, so a press that begins and ends between two frames
 * must still show as held in one frame and released in a later one.
 */
#include "platform/host/back_key.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(BackKey, HeldWhileDownReleasedInTheFrameAfter) {
    // Each step: key events before a frame, then what that frame sees (H held, R released).
    struct Step {
        const char* events;  // d: down, u: up, p: a whole press
        const char* frame;   // "", "H", "R", "HR"
    };
    // Two "du" steps in a row merge into one hold, seen as H, H, R, while "pp" plays out as two
    // presses, H, R, H, R.
    struct Case {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"a slow press", {{"d", "H"}, {"", "H"}, {"", "H"}, {"u", "R"}, {"", ""}}},
        {"a press and release between two frames", {{"du", "H"}, {"", "R"}, {"", ""}}},
        {"key repeat is one press", {{"d", "H"}, {"dd", "H"}, {"u", "R"}}},
        {"an up without a down", {{"u", ""}}},
        {"two quick presses", {{"du", "H"}, {"du", "H"}, {"", "R"}, {"", ""}}},
        {"a whole press", {{"p", "H"}, {"", "R"}, {"", ""}}},
        {"whole presses wait their turn", {{"pp", "H"}, {"", "R"}, {"", "H"}, {"", "R"}, {"", ""}}},
        {"a whole press after a slow one", {{"d", "H"}, {"p", "H"}, {"u", "R"}, {"", "H"}, {"", "R"}}},
    };
    for (const Case& c : cases) {
        BackKey key;
        int n = 0;
        for (const Step& s : c.steps) {
            for (const char* e = s.events; *e; ++e)
                *e == 'd' ? key.down() : *e == 'u' ? key.up() : key.press();
            bool held = false, released = false;
            key.takeFrame(held, released);
            std::string seen = std::string(held ? "H" : "") + (released ? "R" : "");
            EXPECT_EQ(seen, s.frame) << c.what << ", frame " << n;
            ++n;
        }
        // A script must run on until every press has played out, or this fails.
        EXPECT_FALSE(key.wantsFrame()) << c.what << ": nothing left to show";
    }
}

}  // namespace
