#include "online/committed_die.hpp"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <sys/random.h>

#include <cerrno>

namespace online {

std::string toHex(const std::uint8_t* data, std::size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        out += kDigits[data[i] >> 4];
        out += kDigits[data[i] & 15];
    }
    return out;
}

std::optional<Bytes32> bytes32FromHex(std::string_view hex) {
    if (hex.size() != 64) return std::nullopt;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    Bytes32 out{};
    for (std::size_t i = 0; i < 32; ++i) {
        int hi = digit(hex[2 * i]), lo = digit(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return out;
}

bool systemRandom(std::uint8_t* out, std::size_t size) {
    std::size_t got = 0;
    // Bounded: getrandom gives up to 32 MiB a call and is only cut short by a signal.
    for (int attempt = 0; got < size && attempt < 64; ++attempt) {
        ssize_t n = ::getrandom(out + got, size - got, 0);
        if (n < 0 && errno != EINTR) return false;
        if (n > 0) got += static_cast<std::size_t>(n);
    }
    return got == size;
}

Bytes32 sha256(const std::uint8_t* data, std::size_t size) {
    Bytes32 out{};
    unsigned int length = 0;
    EVP_Digest(data, size, out.data(), &length, EVP_sha256(), nullptr);
    return out;
}

std::optional<CommittedDie> CommittedDie::fresh() {
    Bytes32 seed{};
    if (!systemRandom(seed.data(), seed.size())) return std::nullopt;
    return CommittedDie(seed);
}

int CommittedDie::rollFrom(const Bytes32& seed, std::uint64_t index) {
    // HMAC-SHA256(seed, roll number in 8 bytes big-endian, block number in 4); each byte below
    // 252 (42 times 6) gives a face, the four values above it would favour faces 1 to 4 and are
    // passed over. A block with no usable byte (a chance of 2^-192) is followed by the next.
    for (std::uint32_t block = 0;; ++block) {
        std::uint8_t message[12];
        for (int i = 0; i < 8; ++i) message[i] = static_cast<std::uint8_t>(index >> (56 - 8 * i));
        for (int i = 0; i < 4; ++i) message[8 + i] = static_cast<std::uint8_t>(block >> (24 - 8 * i));
        std::uint8_t mac[32];
        unsigned int length = 0;
        HMAC(EVP_sha256(), seed.data(), static_cast<int>(seed.size()), message, sizeof message, mac, &length);
        for (std::uint8_t b : mac)
            if (b < 252) return 1 + b % 6;
    }
}

bool RollCheck::given(std::uint64_t index, int value) {
    if (index != values_.size() || value < 1 || value > 6) {
        outOfOrder_ = true;
        return false;
    }
    values_.push_back(static_cast<std::uint8_t>(value));
    return true;
}

bool RollCheck::reveal(const Bytes32& seed, std::string& fault) const {
    if (sha256(seed.data(), seed.size()) != commitment_)
        return (fault = "the revealed seed is not the one committed to at the start", false);
    if (outOfOrder_) return (fault = "a roll was given out of order", false);
    for (std::size_t i = 0; i < values_.size(); ++i) {
        int expected = CommittedDie::rollFrom(seed, i);
        if (values_[i] != expected)
            return (fault = "roll " + std::to_string(i) + " was given as " + std::to_string(values_[i]) +
                            " but the seed makes it " + std::to_string(expected),
                    false);
    }
    return true;
}

}  // namespace online
