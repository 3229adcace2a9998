#include "resample.hpp"

#include <stb_image_resize.h>

#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

namespace {
// Row y of the picture as RGBA into `out`, whichever form the picture is kept in.
void unpackRow(const RgbaView& src, int y, std::uint8_t* out) {
    if (src.indices) {
        const std::uint8_t* in = src.indices + static_cast<std::ptrdiff_t>(y) * src.pitch;
        for (int x = 0; x < src.width; ++x) {
            const int i = in[x] < src.paletteSize ? in[x] : 0;
            std::memcpy(out + x * 4, src.palette + i * 4, 4);
        }
    } else {
        src.row(y, out);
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
