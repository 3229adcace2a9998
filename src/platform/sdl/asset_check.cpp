/*
 * Walks each file's container structure in memory, chunk by chunk for PNG and page by page for
 * Ogg, and recomputes each stored checksum without decoding pixels or sound. Lengths come from the
 * file itself, so they are compared with the bytes left before anything is read through them. The
 * first fault ends the walk, leaving the path and the reason in `error` and returning false. The
 * checksum tables are built on first use and kept for later calls.
 */
#include "platform/sdl/asset_check.hpp"

#include <dirent.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {
// The remainder of every byte value after eight shifts, low bit first, so that crc32() can take a
// whole byte per step. Entry 128 shows it: seven shifts bring its bit down to 1, and the eighth
// leaves 0xedb88320.
const std::array<std::uint32_t, 256>& crcTable() {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

// PNG's chunk checksum. Starting from all ones makes leading zero bytes count, and the result is
// inverted at the end; over no bytes at all it is 0.
std::uint32_t crc32(const unsigned char* data, std::size_t size) {
    const auto& table = crcTable();
    std::uint32_t c = 0xffffffffu;
    for (std::size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

std::uint32_t bigEndian(const unsigned char* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
           std::uint32_t(p[3]);
}

// Ogg's page checksum: CRC-32 with the polynomial 0x04c11db7, most significant bit first, over
// the page with its checksum field taken as zero.
std::uint32_t oggCrc(const unsigned char* data, std::size_t size, std::size_t crcAt) {
    // The shifts run the other way from crcTable(), so the two tables cannot be shared. Entry 1
    // starts at bit 24, reaches the top after seven shifts, and the eighth leaves 0x04c11db7.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n << 24;
            for (int k = 0; k < 8; ++k) c = (c & 0x80000000u) ? (c << 1) ^ 0x04c11db7u : c << 1;
            t[n] = c;
        }
        return t;
    }();
    // Ogg starts from zero and does not invert the result, unlike crc32().
    std::uint32_t c = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned char byte = (i >= crcAt && i < crcAt + 4) ? 0 : data[i];
        c = (c << 8) ^ table[((c >> 24) ^ byte) & 0xff];
    }
    return c;
}

std::uint32_t littleEndian(const unsigned char* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

// A file of exactly `limit` bytes still passes. On "too large" `bytes` is left filled, so callers
// must go by the result.
bool readWhole(const std::string& path, std::size_t limit, std::string& bytes, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (bytes.size() > limit) {
        error = path + ": too large";
        return false;
    }
    return true;
}

constexpr std::size_t kMaxSoundFile = 16 * 1024 * 1024;
constexpr std::size_t kMaxPictureFile = 32 * 1024 * 1024;
// The longest width or height accepted, in pixels.
constexpr std::uint32_t kMaxSide = 16384;
}  // namespace

// Adds to `out` without clearing it, and the sort covers whatever the caller already had there.
bool asset_check::listFiles(const std::string& folder, const char* extension, std::vector<std::string>& out,
                            std::string& error) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
        error = folder + ": " + std::strerror(errno);
        return false;
    }
    const std::size_t extLen = std::strlen(extension);
    while (dirent* e = ::readdir(dir)) {
        std::string name = e->d_name;
        // The name must be longer than the extension, so a file called just ".png" is passed over;
        // the comparison is case-sensitive.
        if (name.size() > extLen && name.compare(name.size() - extLen, extLen, extension) == 0)
            out.push_back(folder + "/" + name);
    }
    ::closedir(dir);
    // readdir() promises no order; sorting makes the result the same on every machine.
    std::sort(out.begin(), out.end());
    return true;
}

bool asset_check::checkPng(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::string bytes;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (bytes.size() > kMaxPictureFile) {
        error = path + ": too large for a picture";
        return false;
    }
    auto damaged = [&](const std::string& why) {
        error = path + ": not a usable PNG picture (" + why + ")";
        return false;
    };
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (size < 8 || std::memcmp(data, kSignature, 8) != 0) return damaged("no PNG signature");

    std::size_t pos = 8;
    bool sawHeader = false, sawData = false, sawEnd = false;
    while (pos < size && !sawEnd) {
        // A chunk is at least 12 bytes: four each for length, type and checksum.
        if (size - pos < 12) return damaged("cut short");
        std::uint32_t length = bigEndian(data + pos);
        // Subtracting from what is left, known to be at least 12, cannot wrap as adding to `pos`
        // could. With 25 bytes left a length of 13 just fits.
        if (length > 0x7fffffffu || length > size - pos - 12) return damaged("cut short");
        const unsigned char* type = data + pos + 4;
        const unsigned char* body = type + 4;
        std::string name(reinterpret_cast<const char*>(type), 4);
        for (char c : name)
            if (!std::isalpha(static_cast<unsigned char>(c))) return damaged("damaged chunk");
        // The checksum covers the type and the body but not the length field, hence the four extra
        // bytes.
        if (crc32(type, length + 4) != bigEndian(body + length))
            return damaged("chunk " + name + " fails its checksum");
        if (!sawHeader) {
            if (name != "IHDR" || length != 13) return damaged("no header");
            std::uint32_t w = bigEndian(body), h = bigEndian(body + 4);
            if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) return damaged("bad size");
            sawHeader = true;
        } else if (name == "IDAT") {
            sawData = true;
        } else if (name == "IEND") {
            sawEnd = true;
        }
        // A header chunk at 8 with 13 bytes of body puts the next chunk at 33.
        pos += 12 + length;
    }
    if (!sawData) return damaged("no image data");
    if (!sawEnd) return damaged("cut short");
    return true;
}

bool asset_check::checkOgg(const std::string& path, std::string& error) {
    std::string bytes;
    if (!readWhole(path, kMaxSoundFile, bytes, error)) return false;
    auto damaged = [&](const std::string& why) {
        error = path + ": not a usable Ogg Vorbis sound (" + why + ")";
        return false;
    };
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    constexpr std::size_t kHeader = 27;  // up to and with the count of segments
    std::size_t pos = 0;
    bool ended = false;
    while (pos < size) {
        if (ended) return damaged("data after the end of its stream");
        if (size - pos < kHeader || std::memcmp(data + pos, "OggS", 4) != 0 || data[pos + 4] != 0)
            return damaged(pos == 0 ? "no Ogg page at its start" : "damaged page");
        const std::size_t segments = data[pos + 26];
        if (size - pos < kHeader + segments) return damaged("cut short");
        std::size_t body = 0;
        // One byte per segment, at most 255 of them, so a page never exceeds 27 + 255 + 65025 =
        // 65307 bytes.
        for (std::size_t i = 0; i < segments; ++i) body += data[pos + kHeader + i];
        const std::size_t pageSize = kHeader + segments + body;
        if (size - pos < pageSize) return damaged("cut short");
        if (oggCrc(data + pos, pageSize, 22) != littleEndian(data + pos + 22))
            return damaged("a page fails its checksum");
        // Only the first page is tested for the codec: its body must open with the Vorbis
        // identification packet.
        if (pos == 0) {
            const unsigned char* first = data + kHeader + segments;
            if (body < 7 || std::memcmp(first, "\x01vorbis", 7) != 0) return damaged("not Vorbis");
        }
        // Bit 0x04 marks the stream's last page; if bytes follow, the next turn of the loop
        // refuses them.
        ended = (data[pos + 5] & 0x04) != 0;
        pos += pageSize;
    }
    // An empty file never enters the loop and is refused here.
    if (!ended) return damaged("cut short");
    return true;
}
