#include "platform/sdl/resample.hpp"

#include <stb_image_resize.h>

#include <algorithm>
#include <cstddef>
#include <new>
#include <vector>

namespace {
// Row y of the picture as RGBA into `out`, whichever form the picture is kept in.
void unpackRow(const RgbaView& src, int y, std::uint8_t* out) {
    if (src.indices) {
        const std::uint8_t* in = src.indices + static_cast<std::ptrdiff_t>(y) * src.pitch;
        for (int x = 0; x < src.width; ++x) {
            const std::uint8_t* colour = src.palette + (in[x] < src.paletteSize ? in[x] : 0) * 4;
            std::uint8_t* o = out + x * 4;
            o[0] = colour[0], o[1] = colour[1], o[2] = colour[2], o[3] = colour[3];
        }
    } else {
        src.row(y, out);
    }
}

// Row y of the picture as RGBA: the picture's own row, or one unpacked into `buffer`.
const std::uint8_t* rgbaRow(const RgbaView& src, int y, std::uint8_t* buffer) {
    if (src.pixels) return src.pixels + static_cast<std::ptrdiff_t>(y) * src.pitch;
    unpackRow(src, y, buffer);
    return buffer;
}

// Shrinking by a whole number k both ways, the window's commonest case (the pictures are painted
// at two or three times the scene's density): each target pixel is the alpha-weighted mean of its
// k x k block, in whole numbers, read a row at a time. stb's box filter gives the same pixels at
// such a ratio but takes about ten times as long (it turns every byte into a float first): a
// scene's pictures would hold up its first frame by a large fraction of a second.
void shrinkByWholeNumber(const RgbaView& src, const RgbaTarget& dst, int k) {
    // Palette pictures (all of the game's) are summed from a table of each colour's
    // alpha-weighted channels, without unpacking their rows.
    std::vector<std::uint32_t> weighted;
    if (src.indices) {
        weighted.resize(256 * 4);
        for (int i = 0; i < 256; ++i) {
            const std::uint8_t* c = src.palette + (i < src.paletteSize ? i : 0) * 4;
            const std::uint32_t a = c[3];
            std::uint32_t* w = &weighted[static_cast<std::size_t>(i) * 4];
            w[0] = c[0] * a, w[1] = c[1] * a, w[2] = c[2] * a, w[3] = a;
        }
    }
    std::vector<std::uint8_t> buffer(src.pixels || src.indices ? 0 : static_cast<std::size_t>(src.width) * 4);
    std::vector<std::uint32_t> sums(static_cast<std::size_t>(dst.width) * 4);
    std::uint32_t* const sumsEnd = sums.data() + sums.size();
    const float inverseArea = 1.0f / static_cast<float>(k * k);
    for (int d = 0; d < dst.height; ++d) {
        std::fill(sums.begin(), sums.end(), 0u);
        for (int r = 0; r < k; ++r) {
            const int y = d * k + r;
            if (src.indices) {
                const std::uint8_t* p = src.indices + static_cast<std::ptrdiff_t>(y) * src.pitch;
                for (std::uint32_t* sum = sums.data(); sum != sumsEnd; sum += 4)
                    for (int i = 0; i < k; ++i, ++p) {
                        const std::uint32_t* w = &weighted[static_cast<std::size_t>(*p) * 4];
                        sum[0] += w[0], sum[1] += w[1], sum[2] += w[2], sum[3] += w[3];
                    }
                continue;
            }
            const std::uint8_t* p = rgbaRow(src, y, buffer.data());
            for (std::uint32_t* sum = sums.data(); sum != sumsEnd; sum += 4)
                for (int i = 0; i < k; ++i, p += 4) {
                    const std::uint32_t a = p[3];
                    sum[0] += p[0] * a, sum[1] += p[1] * a, sum[2] += p[2] * a, sum[3] += a;
                }
        }
        std::uint8_t* out = dst.pixels + static_cast<std::ptrdiff_t>(d) * dst.pitch;
        for (int x = 0; x < dst.width; ++x, out += 4) {
            const std::uint32_t* sum = &sums[static_cast<std::size_t>(x) * 4];
            const std::uint32_t a = sum[3];
            if (a == 0) {
                out[0] = out[1] = out[2] = out[3] = 0;
                continue;
            }
            // One division a pixel, not four: they would cost more than all the sums.
            const float inverse = 1.0f / static_cast<float>(a);
            for (int c = 0; c < 3; ++c)
                out[c] = static_cast<std::uint8_t>(static_cast<float>(sum[c]) * inverse + 0.5f);
            out[3] = static_cast<std::uint8_t>(static_cast<float>(a) * inverseArea + 0.5f);
        }
    }
}

// Shrinking averages the area each target pixel covers (stb's box filter is exact coverage, also
// for ratios that are not whole numbers); growing is bilinear (its triangle filter).
stbir_filter filterFor(int sourceSize, int targetSize) {
    return targetSize < sourceSize ? STBIR_FILTER_BOX : STBIR_FILTER_TRIANGLE;
}
}  // namespace

void resampleRgba(const RgbaView& src, const RgbaTarget& dst) {
    if (src.width <= 0 || src.height <= 0 || dst.width <= 0 || dst.height <= 0) return;
    const int k = src.width / dst.width;
    // Up to 16 a block's sums fit in 32 bits (255 * 255 * 256).
    if (k >= 2 && k <= 16 && src.width == dst.width * k && src.height == dst.height * k) {
        shrinkByWholeNumber(src, dst, k);
        return;
    }
    const std::uint8_t* pixels = src.pixels;
    int pitch = src.pitch;
    std::vector<std::uint8_t> unpacked;
    if (src.indices || src.row) {
        pitch = src.width * 4;
        unpacked.resize(static_cast<std::size_t>(pitch) * static_cast<std::size_t>(src.height));
        for (int y = 0; y < src.height; ++y)
            unpackRow(src, y, unpacked.data() + static_cast<std::ptrdiff_t>(y) * pitch);
        pixels = unpacked.data();
    }
    // Alpha is channel 3 and no flag says the colours are premultiplied, so stb weights every
    // colour by its alpha (premultiplies, filters, divides back): transparent pixels leave no dark
    // fringe. The bytes are filtered as they are, as the renderer blends them (no sRGB decoding).
    const int done = stbir_resize(pixels, src.width, src.height, pitch, dst.pixels, dst.width, dst.height,
                                  dst.pitch, STBIR_TYPE_UINT8, 4, 3, 0, STBIR_EDGE_CLAMP, STBIR_EDGE_CLAMP,
                                  filterFor(src.width, dst.width), filterFor(src.height, dst.height),
                                  STBIR_COLORSPACE_LINEAR, nullptr);
    // Its only failure, with the sizes checked above, is its working memory.
    if (!done) throw std::bad_alloc();
}
