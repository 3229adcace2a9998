#pragma once
#include <cstdint>
#include <functional>

// Pixels of a picture: RGBA, one byte a channel, straight (not premultiplied) alpha.
struct RgbaView {
    const std::uint8_t* pixels = nullptr;
    int width = 0, height = 0;
    int pitch = 0;  // bytes from one row to the next
    // Instead of `pixels`: writes row y as RGBA into a buffer of width * 4 bytes, so a picture
    // kept in another form is never unpacked whole.
    std::function<void(int y, std::uint8_t* rgba)> row;
    // Instead of both: a picture kept as palette indices, one byte a pixel (`pitch` bytes from
    // one row to the next), and its palette, RGBA, entry after entry. An index past the palette
    // is its first colour.
    const std::uint8_t* indices = nullptr;
    const std::uint8_t* palette = nullptr;
    int paletteSize = 0;
};
struct RgbaTarget {
    std::uint8_t* pixels = nullptr;
    int width = 0, height = 0;
    int pitch = 0;
};

// Resizes a picture to the size it is drawn at, so the renderer copies it pixel for pixel:
// sharper than its own filtering when shrinking the pictures (painted at two or three times the
// scene's density), and the cheapest copy there is for a software renderer. Shrinking averages
// the covered area, growing is bilinear; both weight by alpha, so transparent pixels leave no
// dark fringe. Done by stb_image_resize, for which a picture kept as rows or palette indices is
// unpacked whole; a shrink by a whole number both ways (the window at the painted density's half
// or third) is a block average of its own, read a row at a time.
void resampleRgba(const RgbaView& source, const RgbaTarget& target);
