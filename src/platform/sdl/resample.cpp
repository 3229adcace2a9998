#include "platform/sdl/resample.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {
// The source pixels one target pixel along an axis draws from, with their weights.
struct Taps {
    std::vector<int> first;     // per target pixel: first source index
    std::vector<int> count;     // per target pixel: number of weights
    std::vector<float> weight;  // all weights, target pixel after target pixel
    std::vector<int> offset;    // per target pixel: where its weights start
};

Taps taps(int sourceSize, int targetSize) {
    Taps t;
    const double ratio = static_cast<double>(sourceSize) / targetSize;
    for (int d = 0; d < targetSize; ++d) {
        std::vector<double> w;
        int lo;
        if (ratio > 1) {
            // Shrinking: the average of the source pixels the target pixel covers, each weighted
            // by how much of it is covered. Sharp, and exact for whole-number shrinks.
            double from = d * ratio, to = (d + 1) * ratio;
            lo = static_cast<int>(std::floor(from));
            int hi = std::min(static_cast<int>(std::ceil(to)), sourceSize) - 1;
            for (int s = lo; s <= hi; ++s)
                w.push_back(std::min<double>(s + 1, to) - std::max<double>(s, from));
        } else {
            // Growing: between the two nearest source pixels (bilinear).
            double centre = (d + 0.5) * ratio - 0.5;
            lo = static_cast<int>(std::floor(centre));
            double f = centre - lo;
            w = {1 - f, f};
        }
        double sum = 0;
        for (double v : w) sum += v;
        t.first.push_back(lo);
        t.count.push_back(static_cast<int>(w.size()));
        t.offset.push_back(static_cast<int>(t.weight.size()));
        for (double v : w) t.weight.push_back(static_cast<float>(v / sum));
    }
    return t;
}

int clampIndex(int i, int size) { return std::clamp(i, 0, size - 1); }
}  // namespace

namespace {
// Row y of the picture as RGBA: the picture's own row, or one unpacked into `buffer`.
const std::uint8_t* rgbaRow(const RgbaView& src, int y, std::uint8_t* buffer) {
    if (src.indices) {
        const std::uint8_t* in = src.indices + static_cast<std::ptrdiff_t>(y) * src.pitch;
        for (int x = 0; x < src.width; ++x) {
            const int i = in[x] < src.paletteSize ? in[x] : 0;
            std::memcpy(buffer + x * 4, src.palette + i * 4, 4);
        }
        return buffer;
    }
    if (src.row) {
        src.row(y, buffer);
        return buffer;
    }
    return src.pixels + static_cast<std::ptrdiff_t>(y) * src.pitch;
}

// Writes a row of alpha-weighted block sums as pixels.
void writeAverages(const std::vector<std::uint32_t>& sums, int width, int area, std::uint8_t* out) {
    const float inverseArea = 1.0f / static_cast<float>(area);
    // Most blocks are wholly opaque: their one divisor is worked out once.
    const std::uint32_t opaque = 255u * static_cast<std::uint32_t>(area);
    const float inverseOpaque = 1.0f / static_cast<float>(opaque);
    for (int x = 0; x < width; ++x) {
        const std::uint32_t* acc = &sums[static_cast<std::size_t>(x) * 4];
        std::uint8_t* o = out + x * 4;
        const std::uint32_t a = acc[3];
        if (a == 0) {
            o[0] = o[1] = o[2] = o[3] = 0;
            continue;
        }
        // One division a pixel at most, not four: they cost more than all the sums.
        const float inverse = a == opaque ? inverseOpaque : 1.0f / static_cast<float>(a);
        o[0] = static_cast<std::uint8_t>(static_cast<float>(acc[0]) * inverse + 0.5f);
        o[1] = static_cast<std::uint8_t>(static_cast<float>(acc[1]) * inverse + 0.5f);
        o[2] = static_cast<std::uint8_t>(static_cast<float>(acc[2]) * inverse + 0.5f);
        o[3] = static_cast<std::uint8_t>(static_cast<float>(a) * inverseArea + 0.5f);
    }
}

// Adds one source row's k x 1 blocks into the sums. K > 0: the block width known here (the two
// and three the pictures are painted at), so the loop unrolls; 0: `k` wide.
template <int K>
void addRgbaRow(const std::uint8_t* in, std::vector<std::uint32_t>& sums, int width, int k) {
    const int n = K > 0 ? K : k;
    for (int x = 0; x < width; ++x) {
        std::uint32_t* acc = &sums[static_cast<std::size_t>(x) * 4];
        const std::uint8_t* p = in + static_cast<std::ptrdiff_t>(x) * n * 4;
        std::uint32_t r = 0, g = 0, b = 0, a = 0;
        for (int c = 0; c < n; ++c, p += 4) {
            const std::uint32_t pa = p[3];
            r += p[0] * pa;
            g += p[1] * pa;
            b += p[2] * pa;
            a += pa;
        }
        acc[0] += r, acc[1] += g, acc[2] += b, acc[3] += a;
    }
}

// The same for palette indices: each index adds its colour's alpha-weighted channels, read from
// a table made once, without unpacking the row.
template <int K>
void addIndexedRow(const std::uint8_t* in, const std::vector<std::uint32_t>& table,
                   std::vector<std::uint32_t>& sums, int width, int k) {
    const int n = K > 0 ? K : k;
    for (int x = 0; x < width; ++x) {
        std::uint32_t* acc = &sums[static_cast<std::size_t>(x) * 4];
        const std::uint8_t* p = in + static_cast<std::ptrdiff_t>(x) * n;
        std::uint32_t r = 0, g = 0, b = 0, a = 0;
        for (int c = 0; c < n; ++c) {
            const std::uint32_t* e = &table[static_cast<std::size_t>(p[c]) * 4];
            r += e[0], g += e[1], b += e[2], a += e[3];
        }
        acc[0] += r, acc[1] += g, acc[2] += b, acc[3] += a;
    }
}

// Shrinking by a whole number k both ways (the pictures are painted at two or three times the
// scene's density): each target pixel is the alpha-weighted average of a k x k block, in whole
// numbers, several times faster than the general filter.
void shrinkByWholeNumber(const RgbaView& src, const RgbaTarget& dst, int k) {
    std::vector<std::uint8_t> unpacked(src.indices || src.row ? static_cast<std::size_t>(src.width) * 4 : 0);
    std::vector<std::uint32_t> sums(static_cast<std::size_t>(dst.width) * 4);
    std::vector<std::uint32_t> table;
    if (src.indices) {
        table.assign(256 * 4, 0);
        for (int i = 0; i < 256; ++i) {
            const std::uint8_t* c = src.palette + (i < src.paletteSize ? i : 0) * 4;
            const std::uint32_t a = c[3];
            table[i * 4 + 0] = c[0] * a, table[i * 4 + 1] = c[1] * a, table[i * 4 + 2] = c[2] * a;
            table[i * 4 + 3] = a;
        }
    }
    for (int d = 0; d < dst.height; ++d) {
        std::fill(sums.begin(), sums.end(), 0);
        for (int r = 0; r < k; ++r) {
            const int s = d * k + r;
            if (src.indices) {
                const std::uint8_t* in = src.indices + static_cast<std::ptrdiff_t>(s) * src.pitch;
                if (k == 2) addIndexedRow<2>(in, table, sums, dst.width, k);
                else if (k == 3) addIndexedRow<3>(in, table, sums, dst.width, k);
                else addIndexedRow<0>(in, table, sums, dst.width, k);
            } else {
                const std::uint8_t* in = rgbaRow(src, s, unpacked.data());
                if (k == 2) addRgbaRow<2>(in, sums, dst.width, k);
                else if (k == 3) addRgbaRow<3>(in, sums, dst.width, k);
                else addRgbaRow<0>(in, sums, dst.width, k);
            }
        }
        writeAverages(sums, dst.width, k * k, dst.pixels + static_cast<std::ptrdiff_t>(d) * dst.pitch);
    }
}
}  // namespace

void resampleRgba(const RgbaView& src, const RgbaTarget& dst) {
    if (src.width <= 0 || src.height <= 0 || dst.width <= 0 || dst.height <= 0) return;
    const int k = src.width / dst.width;
    // Up to 16 the block's sums fit in 32 bits (255 * 255 * 256).
    if (k >= 2 && k <= 16 && src.width == dst.width * k && src.height == dst.height * k) {
        shrinkByWholeNumber(src, dst, k);
        return;
    }
    const Taps across = taps(src.width, dst.width);
    const Taps down = taps(src.height, dst.height);

    // Rows resized across, premultiplied, computed once each as the rows below ask for them; only
    // the few a target row needs are kept.
    const int rowFloats = dst.width * 4;
    std::vector<std::vector<float>> cache;
    std::vector<int> cachedRow;
    std::vector<std::uint8_t> unpacked(src.indices || src.row ? static_cast<std::size_t>(src.width) * 4 : 0);
    auto row = [&](int s) -> const std::vector<float>& {
        for (std::size_t i = 0; i < cachedRow.size(); ++i)
            if (cachedRow[i] == s) return cache[i];
        std::vector<float> out(static_cast<std::size_t>(rowFloats), 0.0f);
        const std::uint8_t* in = rgbaRow(src, s, unpacked.data());
        for (int d = 0; d < dst.width; ++d) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int k = 0; k < across.count[d]; ++k) {
                const std::uint8_t* p = in + clampIndex(across.first[d] + k, src.width) * 4;
                float w = across.weight[across.offset[d] + k];
                float pa = p[3] * w;
                r += p[0] * pa;
                g += p[1] * pa;
                b += p[2] * pa;
                a += pa;
            }
            float* o = &out[static_cast<std::size_t>(d) * 4];
            o[0] = r, o[1] = g, o[2] = b, o[3] = a;
        }
        cache.push_back(std::move(out));
        cachedRow.push_back(s);
        return cache.back();
    };

    std::vector<float> acc(static_cast<std::size_t>(rowFloats));
    for (int d = 0; d < dst.height; ++d) {
        // Rows above what this target row needs are no longer needed by any later one.
        for (std::size_t i = 0; i < cachedRow.size();) {
            if (cachedRow[i] < clampIndex(down.first[d], src.height)) {
                cachedRow.erase(cachedRow.begin() + static_cast<std::ptrdiff_t>(i));
                cache.erase(cache.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                ++i;
            }
        }
        std::fill(acc.begin(), acc.end(), 0.0f);
        for (int k = 0; k < down.count[d]; ++k) {
            float w = down.weight[down.offset[d] + k];
            const std::vector<float>& r = row(clampIndex(down.first[d] + k, src.height));
            for (int i = 0; i < rowFloats; ++i) acc[i] += r[i] * w;
        }
        std::uint8_t* out = dst.pixels + static_cast<std::ptrdiff_t>(d) * dst.pitch;
        for (int x = 0; x < dst.width; ++x) {
            const float* p = &acc[static_cast<std::size_t>(x) * 4];
            float a = p[3];
            auto byte = [](float v) {
                return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
            };
            if (a <= 0.0f) {
                out[x * 4 + 0] = out[x * 4 + 1] = out[x * 4 + 2] = out[x * 4 + 3] = 0;
                continue;
            }
            // Back from premultiplied: the colour of the covered part, the coverage as alpha.
            out[x * 4 + 0] = byte(p[0] / a);
            out[x * 4 + 1] = byte(p[1] / a);
            out[x * 4 + 2] = byte(p[2] / a);
            out[x * 4 + 3] = byte(a);
        }
    }
}
