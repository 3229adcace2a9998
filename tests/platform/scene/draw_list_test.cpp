/*
 * Checks that buildDrawList turns the runtime's objects into a flat list of images and labels, in
 * scene order, with corner positions, colours and opacities worked out. The tests load a small
 * scene from text, build the list and compare its items, or compare two whole lists after a change
 * to an object. List equality matters as much as the contents, since equal lists stand for an
 * unchanged picture.
 */
#include "platform/scene/draw_list.hpp"

#include "platform/scene/runtime_fixture.hpp"

namespace test {
namespace {

class DrawListTest : public RuntimeFixture {};

TEST_F(DrawListTest, ShownImagesAndLabelsInSceneOrderWithInheritedOpacity) {
    load("Draw", R"({"scene": "Draw", "objects": [
      {"name": "Back", "position": [270, 480], "size": [540, 960], "image": {"sprite": "board_background"}},
      {"id": "panel", "name": "Panel", "position": [270, 400], "size": [440, 520], "opacity": 0.5,
       "image": {"sprite": "panel", "tint": "#ff000080"},
       "children": [
         {"name": "Title", "position": [0, -200], "size": [400, 40],
          "label": {"text": "Hello", "size": 30, "color": "#00ff00", "align": "left"},
          "opacity": 0.5},
         {"name": "Hidden", "active": false, "size": [10, 10], "image": {"sprite": "token_red"},
          "children": [{"name": "UnderHidden", "size": [10, 10], "image": {"sprite": "token_blue"}}]},
         {"name": "Clear", "size": [10, 10], "image": {"sprite": "token_green"}, "opacity": 0}
       ]},
      {"name": "Blank", "size": [10, 10], "label": {"text": ""}},
      {"name": "Token", "position": [15, 25], "size": [30, 30], "image": {"sprite": "token_yellow"}}
    ]})");
    DrawList list = buildDrawList(rt);
    // Back, Panel, Title and Token remain. Left out are Hidden for being inactive, UnderHidden
    // through its parent, Clear for its zero opacity and Blank for its empty text. The assertion
    // stops the test before a shorter list is indexed.
    ASSERT_EQ(list.size(), 4u);

    EXPECT_EQ(list[0].sprite, "sprites/board_background");
    EXPECT_EQ(list[0].alpha, 1);

    // The panel's own opacity, times its tint's alpha; the tint's colour goes with it.
    EXPECT_EQ(list[1].kind, DrawItem::Kind::Image);
    EXPECT_EQ(list[1].sprite, "sprites/panel");
    // The tint's last two digits, hex 80, are 128 of 255, so the alpha is 0.5 * 0.502, about
    // 0.251.
    EXPECT_NEAR(list[1].alpha, 0.5 * 128 / 255.0, 1e-6);
    EXPECT_EQ(list[1].rgb, (std::array<unsigned char, 3>{255, 0, 0}));
    // The corner is the centre less half the size: 270 - 440 / 2 = 50 across and 400 - 520 / 2 =
    // 140 down.
    EXPECT_FLOAT_EQ(list[1].x, 270 - 220);
    EXPECT_FLOAT_EQ(list[1].y, 400 - 260);

    // A child multiplies its own opacity into its parent's.
    EXPECT_EQ(list[2].kind, DrawItem::Kind::Label);
    EXPECT_EQ(list[2].text, "Hello");
    // 0.5 * 0.5: the panel's opacity is passed down but its tint's alpha is not, or this would be
    // about 0.125.
    EXPECT_FLOAT_EQ(list[2].alpha, 0.25f);
    EXPECT_EQ(list[2].align, 0);
    EXPECT_EQ(list[2].fontSize, 30);
    EXPECT_EQ(list[2].rgb, (std::array<unsigned char, 3>{0, 255, 0}));
    // The title's centre is 200 above the panel's, at 400 - 200 = 200, and half its height of 40
    // comes off that.
    EXPECT_FLOAT_EQ(list[2].y, 200 - 20);

    EXPECT_EQ(list[3].sprite, "sprites/token_yellow");
    EXPECT_FLOAT_EQ(list[3].x, 0);
    EXPECT_FLOAT_EQ(list[3].y, 10);
}

TEST_F(DrawListTest, AnAdvertisementPictureNamesItsOwnFolder) {
    load(
        "Draw",
        R"({"scene": "Draw", "objects": [{"name": "Token", "size": [30, 30], "image": {"sprite": "token_red"}}]})");
    // The second value replaces the "sprites" folder that pictures from the scene text get in
    // these tests.
    object("Token").image->sprite = Sprite{"splash", "ads"};
    DrawList list = buildDrawList(rt);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].sprite, "ads/splash");
}

TEST_F(DrawListTest, EqualListsMeanNothingToRedraw) {
    load("Draw", R"({"scene": "Draw", "objects": [
      {"name": "Token", "position": [100, 100], "size": [30, 30], "image": {"sprite": "token_red"}},
      {"name": "Text", "position": [100, 200], "size": [100, 30], "label": {"text": "1"}}
    ]})");
    DrawList before = buildDrawList(rt);
    EXPECT_EQ(before, buildDrawList(rt));
    // One unit is enough to make the lists differ. Each change is undone before the next, so that
    // every inequality below has a single cause.
    object("Token").setPosition({101, 100, 0});
    EXPECT_NE(before, buildDrawList(rt));
    object("Token").setPosition({100, 100, 0});
    object("Text").label->text = "2";
    EXPECT_NE(before, buildDrawList(rt));
    object("Text").label->text = "1";
    object("Token").setActive(false);
    EXPECT_NE(before, buildDrawList(rt));
}

}  // namespace
}  // namespace test
