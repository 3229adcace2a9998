#include "online/committed_die.hpp"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using online::Bytes32;
using online::CommittedDie;
using online::RollCheck;

namespace {

Bytes32 countingSeed() {
    Bytes32 seed{};
    for (std::size_t i = 0; i < seed.size(); ++i) seed[i] = static_cast<std::uint8_t>(i);
    return seed;
}

}  // namespace

// Values worked out apart from this code (Python's hmac over the same bytes), so a changed byte
// order, key or rejection bound shows.
TEST(CommittedDie, RollsAndCommitmentAreTheDocumentedDerivation) {
    CommittedDie die(countingSeed());
    EXPECT_EQ(online::toHex(die.commitment()),
              "630dcd2966c4336691125448bbb25b4ff412a49c732db2c8abc1b8581bd710dd");
    const int expected[] = {6, 2, 2, 4, 3, 4, 2, 6, 3, 4, 5, 2, 2, 5, 3, 5};
    for (std::uint64_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(die.roll(i), expected[i]) << "roll " << i;
    EXPECT_EQ(die.roll(1000000), 1);
    // Roll 35's first byte is 254, above the last whole set of six: it is passed over (taken, it
    // would have made a 3).
    EXPECT_EQ(die.roll(35), 1);
}

TEST(CommittedDie, EveryFaceEquallyLikely) {
    CommittedDie die(countingSeed());
    std::array<int, 6> counts{};
    constexpr int kRolls = 60000;
    for (int i = 0; i < kRolls; ++i) {
        int v = die.roll(static_cast<std::uint64_t>(i));
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 6);
        ++counts[static_cast<std::size_t>(v - 1)];
    }
    // Chi-square with 5 degrees of freedom; 20.5 is its 0.1 % bound. The seed is fixed, so the
    // figure is the same every run.
    double chi = 0;
    for (int c : counts) chi += (c - kRolls / 6.0) * (c - kRolls / 6.0) / (kRolls / 6.0);
    EXPECT_LT(chi, 20.5);
}

TEST(CommittedDie, FreshSeedsDifferAndCommitToThemselves) {
    auto a = CommittedDie::fresh(), b = CommittedDie::fresh();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->seed(), b->seed());
    EXPECT_EQ(a->commitment(), online::sha256(a->seed().data(), a->seed().size()));
}

TEST(CommittedDie, HexReadsBackAndRefusesWhatIsNotIt) {
    Bytes32 seed = countingSeed();
    EXPECT_EQ(online::bytes32FromHex(online::toHex(seed)), seed);
    std::string hex = online::toHex(seed);
    for (std::string bad : {hex.substr(1), hex + "0", std::string(64, 'g'), std::string(64, 'A')})
        EXPECT_FALSE(online::bytes32FromHex(bad)) << bad;
}

// A client's check at the reveal: an honest server passes; each way a server could lie is caught.
TEST(RollCheck, AnHonestDiePassesAndEveryLieIsCaught) {
    CommittedDie die(countingSeed());
    auto giveAll = [&](RollCheck& check, int rolls, int liedAt, int liedValue) {
        for (int i = 0; i < rolls; ++i) {
            int v = i == liedAt ? liedValue : die.roll(static_cast<std::uint64_t>(i));
            check.given(static_cast<std::uint64_t>(i), v);
        }
    };
    std::string fault;
    {
        RollCheck check(die.commitment());
        giveAll(check, 200, -1, 0);
        EXPECT_TRUE(check.reveal(die.seed(), fault)) << fault;
        EXPECT_EQ(check.rollsGiven(), 200u);
    }
    {
        // One roll changed: the seed committed to is revealed, and that roll does not match it.
        RollCheck check(die.commitment());
        int honest = die.roll(57);
        giveAll(check, 200, 57, honest % 6 + 1);
        EXPECT_FALSE(check.reveal(die.seed(), fault));
        EXPECT_NE(fault.find("roll 57"), std::string::npos) << fault;
    }
    {
        // Another seed revealed, to match the rolls it gave: it is not the one committed to.
        RollCheck check(die.commitment());
        Bytes32 other = countingSeed();
        other[0] ^= 1;
        CommittedDie liar(other);
        for (int i = 0; i < 50; ++i)
            check.given(static_cast<std::uint64_t>(i), liar.roll(static_cast<std::uint64_t>(i)));
        EXPECT_FALSE(check.reveal(other, fault));
        EXPECT_NE(fault.find("committed"), std::string::npos) << fault;
    }
    {
        // Rolls out of order, repeated or off the die are not taken, and fail the check.
        for (auto [index, value] : {std::pair<std::uint64_t, int>{1, 3}, {0, 7}, {0, 0}}) {
            RollCheck check(die.commitment());
            EXPECT_FALSE(check.given(index, value));
            EXPECT_FALSE(check.reveal(die.seed(), fault)) << index << " " << value;
        }
        RollCheck check(die.commitment());
        EXPECT_TRUE(check.given(0, die.roll(0)));
        EXPECT_FALSE(check.given(0, die.roll(0)));
        EXPECT_FALSE(check.reveal(die.seed(), fault));
    }
}
