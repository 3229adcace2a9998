/*
 * Checks what DisplayEffects does when it turns the runtime's scene into a draw list: stacking,
 * pulsing, counting, lifting moving tokens and fading those that jump. A test places objects or
 * starts a tween, advances the clock with runTo, calls build and finds the resulting items by
 * sprite name. The effects object remembers what it drew from one build to the next, so the order
 * of setPosition, runTo and build decides whether a change of place counts as a jump. animating()
 * is asked after a build and answers for the state that build saw.
 */
#include "platform/scene/display_effects.hpp"

#include <algorithm>
#include <cmath>

#include "platform/scene/runtime_fixture.hpp"
#include "platform/scene/tweens.hpp"

namespace test {
namespace {

// Four tokens that stack, each with a ring under it that pulses; a square whose badge counts
// the tokens on it; something drawn over them all.
const char* kScene = R"({"scene": "Stacks", "objects": [
  {"name": "Square", "position": [100, 100], "size": [36, 36],
   "children": [{"name": "Count", "position": [11, 11], "size": [18, 18],
                 "image": {"sprite": "count_badge_red"}, "label": {"text": "0", "size": 11},
                 "display": {"count": true}}]},
  {"name": "A", "position": [300, 300], "size": [30, 30], "image": {"sprite": "token_red"},
   "display": {"stack": true},
   "children": [{"name": "RingA", "size": [40, 40], "image": {"sprite": "highlight"}, "active": false,
                 "children": [{"name": "GlowA", "size": [48, 48], "image": {"sprite": "highlight_glow"},
                               "display": {"pulse": true}}]}]},
  {"name": "B", "position": [340, 300], "size": [30, 30], "image": {"sprite": "token_green"},
   "display": {"stack": true}},
  {"name": "C", "position": [380, 300], "size": [30, 30], "image": {"sprite": "token_blue"},
   "display": {"stack": true}},
  {"name": "D", "position": [420, 300], "size": [30, 30], "image": {"sprite": "token_yellow"},
   "display": {"stack": true}},
  {"name": "Over", "position": [270, 480], "size": [56, 56], "image": {"sprite": "exit_button"}}
]})";

// The scene is loaded afresh for each test, and so is the effects object, so the first build of a
// test has no earlier picture to compare with. Tokens moved before that build simply stand where
// they were put.
class DisplayEffectsTest : public RuntimeFixture {
protected:
    void SetUp() override { load("Stacks", kScene); }
    // Gives the first match in drawing order, or nullptr when the sprite is not drawn. The pointer
    // leads into the list, so it holds only while that list lives unchanged.
    const DrawItem* item(const DrawList& list, const std::string& sprite) {
        for (const DrawItem& i : list)
            if (i.sprite == "sprites/" + sprite) return &i;
        return nullptr;
    }
    // The position in the list is the drawing order: a higher index is drawn later, on top. For a
    // missing sprite the test is marked failed and the list's size comes back, so callers may
    // compare the result but must not index with it.
    std::size_t indexOf(const DrawList& list, const std::string& sprite) {
        for (std::size_t k = 0; k < list.size(); ++k)
            if (list[k].sprite == "sprites/" + sprite) return k;
        ADD_FAILURE() << sprite << " not drawn";
        return list.size();
    }
    // An item's x and y are its top left corner, which shifts when the item shrinks. Comparing
    // centres leaves the size out of it.
    static float cx(const DrawItem& i) { return i.x + i.w / 2; }
    static float cy(const DrawItem& i) { return i.y + i.h / 2; }
    DisplayEffects effects;
};

TEST_F(DisplayEffectsTest, TokensOnOnePointAreDrawnSmallerSideBySideInsideTheirSquareAndTheirObjectsStayPut) {
    const char* names[] = {"A", "B", "C", "D"};
    const char* sprites[] = {"token_red", "token_green", "token_blue", "token_yellow"};
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        // The first n tokens share one point; the rest wait in a column at x 500, 40 units apart
        // so that the 30-unit tokens form no second stack there. With n = 2, C waits at y 180 and
        // D at y 220.
        for (int k = 0; k < 4; ++k)
            object(names[k]).setPosition(k < n ? Vec3{300, 300, 0} : Vec3{500.0f, 100.0f + 40.0f * k, 0});
        DrawList list = effects.build(rt);
        std::vector<const DrawItem*> drawn;
        for (int k = 0; k < n; ++k) drawn.push_back(item(list, sprites[k]));
        for (int k = 0; k < n; ++k) {
            ASSERT_NE(drawn[k], nullptr);
            const DrawItem& i = *drawn[k];
            if (n == 1) {
                EXPECT_EQ(i.w, 30);
                EXPECT_EQ(cx(i), 300);
            } else {
                // Less than 21 units wide, from a full width of 30.
                EXPECT_LT(i.w, 30 * 0.7f) << "smaller";
                // Within the 36-unit square the tokens stand on, and none on top of another.
                EXPECT_LE(std::abs(cx(i) - 300) + i.w / 2, 19.5f);
                EXPECT_LE(std::abs(cy(i) - 300) + i.h / 2, 19.5f);
                // Comparing with the earlier tokens only covers every pair once. The centres must
                // be nearly a full drawn width apart, so a slight overlap at the edges is allowed.
                for (int j = 0; j < k; ++j)
                    EXPECT_GE(std::hypot(cx(i) - cx(*drawn[j]), cy(i) - cy(*drawn[j])), i.w * 0.9f);
            }
            EXPECT_EQ(object(names[k]).position().x, 300) << "the object itself is not moved";
        }
    }
}

TEST_F(DisplayEffectsTest, EveryStackSlotOfUpToSixteenFitsItsSquareApartFromTheOthers) {
    for (int n = 2; n <= 16; ++n) {
        for (int k = 0; k < n; ++k) {
            SCOPED_TRACE(std::to_string(k) + " of " + std::to_string(n));
            // A slot is measured in token sizes, not scene units: 0.66 of a 30-unit token is 19.8
            // units, just over the half side of the 36-unit square.
            DisplayEffects::Slot s = DisplayEffects::stackSlot(k, n);
            EXPECT_LE(std::abs(s.dx) + s.scale / 2, 0.66f);
            EXPECT_LE(std::abs(s.dy) + s.scale / 2, 0.66f);
            for (int j = 0; j < k; ++j) {
                DisplayEffects::Slot o = DisplayEffects::stackSlot(j, n);
                EXPECT_GE(std::hypot(s.dx - o.dx, s.dy - o.dy), s.scale * 0.9f);
            }
        }
        // From five on, a grid: centred on its point, in as few rows as its columns need (the
        // triangle of three sits a little low on purpose, its weight on the point).
        if (n < 5) continue;
        // The starting values lie beyond the 0.66 checked above and on the wrong side, so the
        // first slot replaces all four.
        float left = 1, right = -1, top = 1, bottom = -1;
        for (int k = 0; k < n; ++k) {
            DisplayEffects::Slot s = DisplayEffects::stackSlot(k, n);
            left = std::min(left, s.dx);
            right = std::max(right, s.dx);
            top = std::min(top, s.dy);
            bottom = std::max(bottom, s.dy);
        }
        // The outermost slots must mirror each other, so their offsets cancel: -0.4 on the left
        // needs 0.4 on the right.
        EXPECT_NEAR(left + right, 0, 1e-5) << n;
        EXPECT_NEAR(top + bottom, 0, 1e-5) << n;
    }
}

TEST_F(DisplayEffectsTest, TheRingOfAStackedTokenShrinksWithItAndPulsesGently) {
    object("A").setPosition({300, 300, 0});
    object("B").setPosition({300, 300, 0});
    // The ring is inactive in the scene text, and the glow is its child, so this one call brings
    // both into the picture.
    object("RingA").setActive(true);
    std::vector<float> alphas;
    for (double t : {0.0, 0.3, 0.6, 0.9, 1.2}) {
        runTo(t);
        DrawList list = effects.build(rt);
        const DrawItem *token = item(list, "token_red"), *ring = item(list, "highlight"),
                       *glow = item(list, "highlight_glow");
        ASSERT_TRUE(token && ring && glow);
        EXPECT_FLOAT_EQ(cx(*ring), cx(*token));
        // Ring and token shrink by the same factor, which keeps their ratio at 40 / 30, about
        // 1.33, whatever the stack's scale is.
        EXPECT_NEAR(ring->w / token->w, 40.0f / 30.0f, 1e-4);
        EXPECT_EQ(ring->alpha, 1) << "the ring itself stays solid";
        alphas.push_back(glow->alpha);
        EXPECT_TRUE(effects.animating());
    }
    // The five samples must catch the glow both dim and nearly full; a constant alpha would fail
    // one of the two checks.
    EXPECT_LT(*std::min_element(alphas.begin(), alphas.end()), 0.5f);
    EXPECT_GT(*std::max_element(alphas.begin(), alphas.end()), 0.95f);
    object("RingA").setActive(false);
    // The build is needed before asking again, since the glow was still drawn in the last one.
    effects.build(rt);
    EXPECT_FALSE(effects.animating()) << "nothing left that changes with time";
}

TEST_F(DisplayEffectsTest, AMovingTokenIsDrawnAboveEveryOtherTokenAndBelowWhatCoversThem) {
    object("A").setPosition({340, 300, 0});
    TweenRequest move;
    move.target = &object("A");
    // From B's point to D's is 80 units, which takes 0.64 s at speed 125. So 0.2 s falls within
    // the move and 2 s well after it, when A stands on D's point.
    move.points = {{420, 300, 0}};
    move.speed = 125;
    rt.tweens().start(move, rt.now());
    runTo(0.2);
    DrawList list = effects.build(rt);
    std::size_t a = indexOf(list, "token_red");
    for (const char* other : {"token_green", "token_blue", "token_yellow"})
        EXPECT_GT(a, indexOf(list, other));
    // The button comes last in the scene, so the lift must stop at the tokens and not put A on top
    // of everything.
    EXPECT_LT(a, indexOf(list, "exit_button"));
    runTo(2);
    list = effects.build(rt);
    EXPECT_LT(indexOf(list, "token_red"), indexOf(list, "token_green"))
        << "back in scene order once it stands";
}

TEST_F(DisplayEffectsTest, ATokenPutElsewhereAtOnceFadesOutWhereItWasDrawnAndInWhereItIs) {
    object("A").setPosition({340, 300, 0});  // on B's point: drawn beside it
    DrawList before = effects.build(rt);
    const DrawItem was = *item(before, "token_red");
    runTo(0.1);
    object("A").setPosition({100, 700, 0});  // sent back to its base
    DrawList list = effects.build(rt);
    std::vector<const DrawItem*> reds;
    for (const DrawItem& i : list)
        if (i.sprite == "sprites/token_red") reds.push_back(&i);
    ASSERT_EQ(reds.size(), 2u) << "the one leaving and the one arriving";
    // The leaving copy is told from the arriving one by its centre, which must be exactly where
    // the token was last drawn.
    const DrawItem* ghost = cx(*reds[0]) == cx(was) ? reds[0] : reds[1];
    const DrawItem* arrived = ghost == reds[0] ? reds[1] : reds[0];
    // The copy keeps the reduced width A had in the stack with B, although A has left that stack
    // and is drawn at its new place.
    EXPECT_EQ(ghost->w, was.w);
    EXPECT_FLOAT_EQ(cy(*ghost), cy(was));
    EXPECT_FLOAT_EQ(cx(*arrived), 100);
    EXPECT_LT(arrived->alpha, 0.1f);
    EXPECT_GT(ghost->alpha, 0.9f);
    EXPECT_TRUE(effects.animating());

    // The jump was seen by the build at 0.1 s, so the fade is timed from there and not from the
    // start of the test.
    runTo(0.1 + DisplayEffects::kLeaveSeconds / 2);
    list = effects.build(rt);
    int seen = 0;
    for (const DrawItem& i : list)
        if (i.sprite == "sprites/token_red") {
            ++seen;
            EXPECT_NEAR(i.alpha, 0.5f, 0.05f) << "half gone, half come";
        }
    EXPECT_EQ(seen, 2);

    // This is 0.1 s past the end of the fade, so the checks do not hang on the exact last frame.
    runTo(0.2 + DisplayEffects::kLeaveSeconds);
    list = effects.build(rt);
    ASSERT_NE(item(list, "token_red"), nullptr);
    EXPECT_EQ(item(list, "token_red")->alpha, 1);
    EXPECT_EQ(std::count_if(list.begin(), list.end(),
                            [](const DrawItem& i) { return i.sprite == "sprites/token_red"; }),
              1);
    EXPECT_FALSE(effects.animating());
}

// A token jumping again while it still fades in leaves from full view, not from its faded self.
TEST_F(DisplayEffectsTest, ATokenPutElsewhereAgainWhileItFadesInLeavesFromFullView) {
    // Records A at its first place; without this build the move below would be no jump.
    effects.build(rt);
    runTo(0.1);
    object("A").setPosition({100, 700, 0});
    effects.build(rt);
    runTo(0.2);
    object("A").setPosition({500, 700, 0});
    DrawList list = effects.build(rt);
    // Starting from 0 makes the test fail when no copy is found at x 100. The filter on x leaves
    // out the copy at 300 from the first jump and the one arriving at 500.
    float leaving = 0;
    for (const DrawItem& i : list)
        if (i.sprite == "sprites/token_red" && cx(i) == 100) leaving = std::max(leaving, i.alpha);
    EXPECT_GT(leaving, 0.95f);
}

// A token sent to its base just before the scene changes leaves nothing behind in the next
// scene: no fading copy, nothing that keeps the display drawing.
TEST_F(DisplayEffectsTest, ANewSceneDropsTheFadesOfTheLastOne) {
    effects.build(rt);
    runTo(0.1);
    object("A").setPosition({100, 700, 0});
    effects.build(rt);
    // Makes sure a fade is under way before the load; otherwise the checks after it would prove
    // nothing.
    ASSERT_TRUE(effects.animating());
    load("Stacks", kScene);
    DrawList list = effects.build(rt);
    EXPECT_EQ(std::count_if(list.begin(), list.end(),
                            [](const DrawItem& i) { return i.sprite == "sprites/token_red"; }),
              1);
    EXPECT_EQ(item(list, "token_red")->alpha, 1);
    EXPECT_FALSE(effects.animating());
}

// A token on its way is in no stack, not even while it passes over or comes near a point where
// another stands: that one stays drawn as it is, and the count counts it alone.
TEST_F(DisplayEffectsTest, AMovingTokenIsNeitherStackedNorCounted) {
    object("B").setPosition({100, 100, 0});
    object("A").setPosition({60, 100, 0});
    TweenRequest move;
    move.target = &object("A");
    // The move ends on B's point after 1 s, and the 70 frames below run on past it, so both the
    // moving and the standing state are checked.
    move.points = {{100, 100, 0}};
    move.duration = 1;
    rt.tweens().start(move, rt.now());
    int near = 0;
    for (int f = 1; f <= 70; ++f) {
        runTo(f / 60.0);
        // Read after runTo and before build, so that it describes the same moment as the list.
        const bool moving = rt.tweens().moves(object("A"));
        DrawList list = effects.build(rt);
        const DrawItem* b = item(list, "token_green");
        // The count's label is the only one in the scene, so the first label found is the right
        // one.
        auto label = std::find_if(list.begin(), list.end(),
                                  [](const DrawItem& i) { return i.kind == DrawItem::Kind::Label; });
        ASSERT_TRUE(b && label != list.end());
        SCOPED_TRACE(f);
        EXPECT_EQ(b->w, moving ? 30 : 30 * DisplayEffects::stackSlot(0, 2).scale);
        EXPECT_EQ(label->text, moving ? "1" : "2");
        // Adds one for a frame in which A is still moving yet less than 0.1 from B's point, the
        // case where position alone would take it for stacked.
        near += moving && std::abs(object("A").position().x - 100) < 0.1f;
    }
    EXPECT_GT(near, 0) << "the move came within a hair of the point before it ended";
}

TEST_F(DisplayEffectsTest, AMoveIsNoJumpAndANewSceneForgetsWhatWasDrawn) {
    TweenRequest move;
    move.target = &object("A");
    move.points = {{500, 300, 0}};
    move.speed = 400;
    rt.tweens().start(move, rt.now());
    // 200 units at speed 400 take 0.5 s, and the 40 frames reach 0.65 s. The single red item is
    // thus checked during the move, at its end and at rest.
    for (int f = 0; f < 40; ++f) {
        runTo(f / 60.0);
        DrawList list = effects.build(rt);
        EXPECT_EQ(std::count_if(list.begin(), list.end(),
                                [](const DrawItem& i) { return i.sprite == "sprites/token_red"; }),
                  1);
    }
    EXPECT_FALSE(effects.animating());
    load("Stacks", kScene);  // the same scene afresh: A is back where the file puts it
    DrawList list = effects.build(rt);
    EXPECT_EQ(std::count_if(list.begin(), list.end(),
                            [](const DrawItem& i) { return i.sprite == "sprites/token_red"; }),
              1);
}

TEST_F(DisplayEffectsTest, TheCountShowsHowManyTokensStandOnItsSquareAndNothingForNone) {
    const char* names[] = {"A", "B", "C", "D"};
    for (int n = 0; n <= 4; ++n) {
        SCOPED_TRACE(n);
        for (int k = 0; k < 4; ++k)
            object(names[k]).setPosition(k < n ? Vec3{100, 100, 0} : Vec3{300.0f + 40 * k, 300, 0});
        DrawList list = effects.build(rt);
        const DrawItem* badge = item(list, "count_badge_red");
        auto label = std::find_if(list.begin(), list.end(),
                                  [](const DrawItem& i) { return i.kind == DrawItem::Kind::Label; });
        if (n == 0) {
            // At zero both the badge and its label are left out, although the scene text gives the
            // label a "0".
            EXPECT_EQ(badge, nullptr);
            EXPECT_EQ(label, list.end());
        } else {
            ASSERT_NE(badge, nullptr);
            ASSERT_NE(label, list.end());
            EXPECT_EQ(label->text, std::to_string(n));
            // The square comes before the tokens in the scene, so in plain scene order its badge
            // would lie under them. A stands on the square for every n from 1 up, so the red token
            // is a fair one to compare with.
            EXPECT_GT(indexOf(list, "count_badge_red"), indexOf(list, "token_red"))
                << "over the tokens it counts";
        }
    }
}

}  // namespace
}  // namespace test
