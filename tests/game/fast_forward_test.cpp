#include <gtest/gtest.h>

#include "board_fixture.hpp"
#include "game/winner_manager.hpp"
#include "platform/clock/game_clock.hpp"
#include "platform/scene/builtin_components.hpp"
#include "platform/scene/display_effects.hpp"
#include "platform/scene/scene_object.hpp"

namespace test {
namespace {

// Red's four pawns home, and the hand-over that records it.
void finishRed(BoardMatch& m) {
    for (int i = 0; i < 4; ++i) m.place(m.pawn(Side::Red, i), 57);
    m.board().sideOf(Side::Red).totalInHouse = 4;
    m.board().playerTurn = Side::Red;
    m.handOver();
}

bool offered(BoardMatch& m) { return m.board().fastForwardButton->activeInHierarchy(); }
double scale(BoardMatch& m) { return m.runtime().display().timeScale; }

TEST(FastForward, OfferedAgainstTheComputerOnceThePersonIsHomeAndTheMatchGoesOn) {
    struct Case {
        int players;
        bool computer;
        bool offered;
    };
    const Case cases[] = {
        {3, true, true},   {4, true, true},
        {2, true, false},   // red home ends a two-player match: the panel comes at once
        {4, false, false},  // friends: other people are still playing
        {3, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.players) + (c.computer ? " against the computer" : " friends"));
        BoardMatch m({.players = c.players, .computer = c.computer});
        EXPECT_FALSE(offered(m)) << "not before";
        finishRed(m);
        EXPECT_EQ(offered(m), c.offered);
        EXPECT_EQ(scale(m), 1);
    }
}

TEST(FastForward, FourTimesAsFastUntilThePanelShowsAndNoFasterAfterLeaving) {
    BoardMatch m({.players = 3, .computer = true});
    finishRed(m);
    ASSERT_TRUE(offered(m));
    const std::size_t records = m.session().records().size();
    ASSERT_TRUE(m.tap("FastForward"));
    EXPECT_EQ(scale(m), GameScript::kFastForwardScale);
    EXPECT_EQ(m.board().fastForwardButton->image->sprite.name, "fast_forward_on");
    EXPECT_EQ(m.session().records().size(), records)
        << "no cue, no event: the game's own record is untouched";
    // Pressed again: back to normal speed; and once more, fast.
    ASSERT_TRUE(m.tap("FastForward"));
    EXPECT_EQ(scale(m), 1);
    EXPECT_EQ(m.board().fastForwardButton->image->sprite.name, "fast_forward");
    ASSERT_TRUE(m.tap("FastForward"));

    // Blue home too: the match is decided, the clock runs fast through the last 1.5 s.
    for (int i = 0; i < 4; ++i) m.place(m.pawn(Side::Blue, i), 57);
    m.board().sideOf(Side::Blue).totalInHouse = 4;
    m.board().playerTurn = Side::Blue;
    m.handOver();
    EXPECT_EQ(m.board().playerTurn, std::nullopt);
    EXPECT_EQ(scale(m), GameScript::kFastForwardScale);
    ASSERT_TRUE(m.runUntil([&] { return m.board().gameCompletedScreen->activeSelf(); }, 3));
    EXPECT_EQ(scale(m), 1);
    EXPECT_FALSE(offered(m));

    BoardMatch left({.players = 4, .computer = true});
    finishRed(left);
    ASSERT_TRUE(left.tap("FastForward"));
    left.board().ExitMethod();
    ASSERT_TRUE(left.tap("yesMethod"));
    left.wait(0.1);
    EXPECT_EQ(left.runtime().sceneName(), "Main Menu");
    EXPECT_EQ(scale(left), 1) << "the menu at normal speed";
}

// The window's clock on a fake wall clock: with fast-forward on, each second of wall time
// brings four of game time, in the same frames of game time as at normal speed, so the match
// gives exactly the records, at the same game times, that it gives at normal speed.
TEST(FastForward, TheWindowsClockRunsFourTimesAsFastOnTheSameFrames) {
    const double frame = 1.0 / 30;
    std::string normalTranscript;
    for (bool fast : {false, true}) {
        SCOPED_TRACE(fast ? "fast-forward" : "normal speed");
        BoardMatch m({.players = 4, .computer = true, .seed = 9, .fps = 30});
        finishRed(m);
        ASSERT_TRUE(offered(m));
        if (fast) {
            ASSERT_TRUE(m.tap("FastForward"));
        }
        Runtime& rt = m.runtime();
        FrameStepper& stepper = m.session().headless().stepper();
        // The window reads its clock off the wall clock, from where game time stands now, and
        // brings the game up to it a window frame at a time.
        GameClock clock;
        double wall = rt.now();
        clock.at(wall, 1);
        const double gameStart = rt.now();
        const double wallSeconds = 20;
        for (int k = 0; k < wallSeconds * 30; ++k) {
            wall += frame;
            stepper.runUntil(clock.at(wall, rt.display().timeScale));
        }
        EXPECT_NEAR(rt.now() - gameStart, (fast ? 4 : 1) * wallSeconds, frame + 1e-6);
        if (!fast) {
            normalTranscript = m.session().transcriptText();
        } else {
            // The normal-speed run covered a quarter of the game time: its records are the
            // first ones of this run, byte for byte.
            const std::string text = m.session().transcriptText();
            ASSERT_GT(text.size(), normalTranscript.size());
            EXPECT_EQ(text.substr(0, normalTranscript.size()), normalTranscript);
        }
    }
}

// A seeded match against the computer, played to its panel by the autoplayer: the same
// transcript, byte for byte, whether or not its frames are drawn with the display's effects and
// whether or not fast-forward is pressed once it shows.
TEST(FastForward, AMatchsTranscriptIsTheSameWithTheDisplaysEffectsAndFastForward) {
    for (std::uint64_t seed : {3u, 12u}) {
        SCOPED_TRACE(seed);
        std::string plain;
        for (bool dressed : {false, true}) {
            BoardMatch m({.players = 3, .computer = true, .seed = seed, .autoplay = true, .viaMenu = true});
            DisplayEffects effects;
            bool pressed = false;
            if (dressed) m.session().headless().afterFrame = [&](Runtime& rt) { effects.build(rt); };
            ASSERT_TRUE(m.runUntil(
                [&] {
                    if (dressed && !pressed && offered(m)) pressed = m.tap("FastForward");
                    return m.board().gameCompletedScreen->activeSelf();
                },
                4 * 3600));
            if (!dressed) {
                plain = m.session().transcriptText();
            } else {
                EXPECT_EQ(m.session().transcriptText(), plain);
                EXPECT_TRUE(pressed) << "the match ran on after red was home";
            }
        }
    }
}

}  // namespace
}  // namespace test
