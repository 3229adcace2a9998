#include "platform/sdl/resample.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Picture {
    int w, h;
    std::vector<std::uint8_t> px;
    Picture(int w_, int h_) : w(w_), h(h_), px(static_cast<std::size_t>(w_ * h_ * 4), 0) {}
    std::uint8_t* at(int x, int y) { return &px[static_cast<std::size_t>((y * w + x) * 4)]; }
    void set(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
        std::uint8_t* p = at(x, y);
        p[0] = r, p[1] = g, p[2] = b, p[3] = a;
    }
    Picture resized(int tw, int th) {
        Picture out(tw, th);
        resampleRgba({px.data(), w, h, w * 4, {}}, {out.px.data(), tw, th, tw * 4});
        return out;
    }
};

TEST(Resample, AnEvenColourStaysExactlyThatColourAtEverySize) {
    Picture src(90, 90);
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 90; ++x) src.set(x, y, 200, 40, 10, 255);
    for (auto [w, h] : {std::pair{30, 30}, {45, 31}, {90, 90}, {200, 150}, {1, 1}}) {
        Picture out = src.resized(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::uint8_t* p = out.at(x, y);
                ASSERT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}), (std::vector<int>{200, 40, 10, 255}))
                    << w << "x" << h << " at " << x << "," << y;
            }
    }
}

TEST(Resample, ShrinkingByThreeAveragesEachBlock) {
    // Blocks of 3 x 3 in two colours: each target pixel is exactly its block's colour, not a
    // blend with its neighbours' (the pictures' edges and lettering stay crisp).
    Picture src(12, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 12; ++x)
            (x / 3) % 2 ? src.set(x, y, 0, 0, 0, 255) : src.set(x, y, 255, 255, 255, 255);
    Picture out = src.resized(4, 1);
    for (int x = 0; x < 4; ++x) {
        int expected = x % 2 ? 0 : 255;
        EXPECT_EQ(out.at(x, 0)[0], expected) << x;
    }
}

TEST(Resample, RowsGivenOneAtATimeGiveTheSamePicture) {
    Picture src(7, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            src.set(x, y, static_cast<std::uint8_t>(x * 30), static_cast<std::uint8_t>(y * 50), 90,
                    static_cast<std::uint8_t>(255 - x * 20));
    Picture direct = src.resized(3, 2);
    Picture byRows(3, 2);
    RgbaView view{nullptr, 7, 5, 0,
                  [&](int y, std::uint8_t* out) { std::copy(src.at(0, y), src.at(0, y) + 7 * 4, out); }};
    resampleRgba(view, {byRows.px.data(), 3, 2, 3 * 4});
    EXPECT_EQ(byRows.px, direct.px);
}

TEST(Resample, PaletteIndicesGiveTheSamePictureAsTheirColours) {
    // A palette with see-through and half-seen colours, and indices past its end (the first
    // colour): read from the indices, every size comes out as from the unpacked colours.
    const std::uint8_t palette[] = {10, 20, 30, 255, 250, 0, 0, 0, 0, 200, 90, 128, 255, 255, 255, 255};
    const int w = 30, h = 12;
    std::vector<std::uint8_t> indices(static_cast<std::size_t>(w * h));
    Picture unpacked(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint8_t i = static_cast<std::uint8_t>((x * 7 + y * 3) % 6);  // 4 and 5: past the end
            indices[static_cast<std::size_t>(y * w + x)] = i;
            const std::uint8_t* c = palette + (i < 4 ? i : 0) * 4;
            unpacked.set(x, y, c[0], c[1], c[2], c[3]);
        }
    for (auto [tw, th] : {std::pair{15, 6}, {10, 4}, {6, 2}, {5, 2}, {11, 7}, {45, 20}}) {
        RgbaView view{nullptr, w, h, w, {}};
        view.indices = indices.data();
        view.palette = palette;
        view.paletteSize = 4;
        Picture fromIndices(tw, th);
        resampleRgba(view, {fromIndices.px.data(), tw, th, tw * 4});
        EXPECT_EQ(fromIndices.px, unpacked.resized(tw, th).px) << tw << "x" << th;
    }
}

TEST(Resample, WholeNumberShrinksAgreeWithTheGeneralFilter) {
    // Shrinking by 2 or 3 (the fast path) gives each block's alpha-weighted average colour and
    // its mean alpha, as the general filter does.
    Picture src(12, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 12; ++x)
            src.set(x, y, static_cast<std::uint8_t>(20 * x), static_cast<std::uint8_t>(40 * y),
                    static_cast<std::uint8_t>((x * y) % 256), static_cast<std::uint8_t>(x % 3 ? 255 : 60));
    Picture byTwo = src.resized(6, 3), byThree = src.resized(4, 2);
    for (auto [out, k] : {std::pair{&byTwo, 2}, {&byThree, 3}})
        for (int y = 0; y < out->h; ++y)
            for (int x = 0; x < out->w; ++x) {
                double r = 0, a = 0;
                for (int j = 0; j < k; ++j)
                    for (int i = 0; i < k; ++i) {
                        const std::uint8_t* p = src.at(x * k + i, y * k + j);
                        r += p[0] * p[3];
                        a += p[3];
                    }
                EXPECT_NEAR(out->at(x, y)[0], r / a, 0.5) << "by " << k << " at " << x << "," << y;
                EXPECT_NEAR(out->at(x, y)[3], a / (k * k), 0.5) << "by " << k << " at " << x << "," << y;
            }
}

TEST(Resample, TransparentPixelsLeaveNoDarkFringe) {
    // White, opaque on the left half, fully transparent black on the right: the edge pixel comes
    // out partly transparent but still white, not grey.
    Picture src(5, 1);
    for (int x = 0; x < 5; ++x) x < 3 ? src.set(x, 0, 255, 255, 255, 255) : src.set(x, 0, 0, 0, 0, 0);
    Picture out = src.resized(2, 1);
    bool sawEdge = false;
    for (int x = 0; x < 2; ++x) {
        const std::uint8_t* p = out.at(x, 0);
        if (p[3] == 0) continue;
        EXPECT_EQ(p[0], 255) << x;
        EXPECT_EQ(p[1], 255) << x;
        if (p[3] > 0 && p[3] < 255) sawEdge = true;
    }
    EXPECT_TRUE(sawEdge);
}

}  // namespace
