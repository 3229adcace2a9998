#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The room's die, which nobody can rig: its values come from a secret 256-bit seed drawn from
// the system's generator. At the start the room publishes the seed's SHA-256 (its commitment);
// roll number n is derived from the seed and n alone (HMAC-SHA256 of n, keyed by the seed, read
// by rejection into 1..6 so that every face is equally likely); at the end the seed is revealed
// and every client checks the commitment and each roll it was given.
namespace online {

using Bytes32 = std::array<std::uint8_t, 32>;

std::string toHex(const std::uint8_t* data, std::size_t size);
template <std::size_t N>
std::string toHex(const std::array<std::uint8_t, N>& bytes) {
    return toHex(bytes.data(), N);
}
// 2*N lowercase hex digits to N bytes; nothing for any other text.
std::optional<Bytes32> bytes32FromHex(std::string_view hex);

// Fills `out` from the system's generator (getrandom); false if it cannot.
bool systemRandom(std::uint8_t* out, std::size_t size);

Bytes32 sha256(const std::uint8_t* data, std::size_t size);

class CommittedDie {
public:
    explicit CommittedDie(const Bytes32& seed) : seed_(seed) {}
    // A die with a fresh seed from the system's generator; nothing if it gives none.
    static std::optional<CommittedDie> fresh();

    // SHA-256 of the seed, to publish before the first roll.
    Bytes32 commitment() const { return sha256(seed_.data(), seed_.size()); }
    // The value of roll number `index`, 1 to 6.
    int roll(std::uint64_t index) const { return rollFrom(seed_, index); }
    const Bytes32& seed() const { return seed_; }

    static int rollFrom(const Bytes32& seed, std::uint64_t index);

private:
    Bytes32 seed_;
};

// What a client keeps to check the die: the commitment published at the start, each roll as it
// was given, and at the end the revealed seed against them all.
class RollCheck {
public:
    explicit RollCheck(const Bytes32& commitment) : commitment_(commitment) {}
    // A roll as the server gave it. Rolls come in order of their number; one out of order or
    // outside 1..6 is not taken (false), and the check fails at the reveal.
    bool given(std::uint64_t index, int value);
    // True when the seed is the one committed to and every roll given is the seed's; otherwise
    // `fault` names the first thing that does not match.
    bool reveal(const Bytes32& seed, std::string& fault) const;
    std::size_t rollsGiven() const { return values_.size(); }

private:
    Bytes32 commitment_;
    std::vector<std::uint8_t> values_;  // roll i's value at i
    bool outOfOrder_ = false;
};

}  // namespace online
