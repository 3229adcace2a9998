#pragma once
#include <array>
#include <string>
#include <vector>

class Runtime;

// What a screen shows in one frame, in drawing order, independent of how a backend draws it:
// every shown image and text label, with its area in scene units and the opacity it takes from
// its own and its ancestors' opacity groups. Two equal lists draw the same picture, so a
// backend can skip redrawing a frame whose list has not changed.
struct DrawItem {
    enum class Kind { Image, Label };
    Kind kind = Kind::Image;
    float x = 0, y = 0, w = 0, h = 0;  // the object's area: top-left corner and size
    float alpha = 1;                   // 0..1, opacity groups and the tint's alpha multiplied
    // An image's tint, multiplied into its picture, or a label's text colour (their alpha is
    // taken into `alpha`).
    std::array<unsigned char, 3> rgb{255, 255, 255};
    // Image: the picture's file under the asset folder, without ".png" ("sprites/board",
    // "ads/splash").
    std::string sprite;
    // Label: its text, size in scene units, alignment within the area: 0 left, 1 centre, 2 right.
    std::string text;
    float fontSize = 0;
    int align = 1;

    friend bool operator==(const DrawItem&, const DrawItem&) = default;
};

using DrawList = std::vector<DrawItem>;

class SceneObject;

// Appends what one object shows, if it is shown: its image, then its label.
void appendDrawItems(const SceneObject& object, DrawList& list);

// The list for the runtime's current scene order (Runtime::objects()).
DrawList buildDrawList(const Runtime& runtime);
