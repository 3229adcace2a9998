/*
 * Tests seeded random numbers, the die values that a RandomSource's generators hand out, and the
 * device id that Services keeps in the settings. The random tests run two objects with the same
 * seed side by side, so a draw added or lost on one side shows as a difference. The device id test
 * runs on RuntimeFixture and searches the log lines it collects.
 */
#include "platform/scene/random.hpp"

#include <gtest/gtest.h>

#include <map>

#include "platform/scene/runtime_fixture.hpp"
#include "platform/services/services.hpp"

namespace test {
namespace {

TEST(Random, UniformOverTheHalfOpenRangeAndRepeatableBySeed) {
    Pcg32 a(42), b(42);
    std::map<int, int> counts;
    for (int i = 0; i < 60000; ++i) {
        int v = a.range(1, 7);
        ASSERT_EQ(v, b.range(1, 7));
        ++counts[v];
    }
    ASSERT_EQ(counts.size(), 6u) << "only 1 to 6";
    EXPECT_EQ(counts.begin()->first, 1);
    // 60000 draws over six values make 10000 each with a standard deviation of about 91, so 400
    // leaves wide room, and the fixed seeds repeat the same counts each run.
    for (auto [v, n] : counts) EXPECT_NEAR(n, 10000, 400) << v;
    EXPECT_EQ(a.range(-10, 10) >= -10, true);
    EXPECT_EQ(a.range(5, 5), 5) << "an empty range gives its lower end";
}

TEST(Random, ScriptedDieValuesComeFirstThenSeededDraws) {
    RandomSource one(7), two(7);
    one.scripted->assign({6, 6, 2});
    auto die = one.newGenerator();
    EXPECT_EQ(die->next(1, 7), 6);
    EXPECT_EQ(die->next(1, 7), 6);
    EXPECT_EQ(die->next(1, 7), 2);
    auto twin = two.newGenerator();
    // The scripted 6, 6, 2 must use up no seeded draws, or die would run ahead of twin.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(die->next(1, 7), twin->next(1, 7));
}

// A die source given from outside (an online room's die) takes over from the seeded draws once
// the scripted values are used up, for every generator made after it is set; the runtime's own
// draws are not its.
TEST(Random, ADieSourceGivesTheValuesAfterTheScriptedOnes) {
    struct Counting : DieSource {
        int asked = 0;
        int next(int min, int max) override { return min + (asked++ % (max - min)); }
    };
    auto source = std::make_shared<Counting>();
    RandomSource random(7), plain(7);
    random.scripted->assign({6});
    random.dieSource = source;
    auto die = random.newGenerator();
    EXPECT_EQ(die->next(1, 7), 6);
    EXPECT_EQ(source->asked, 0);
    for (int expected : {1, 2, 3}) EXPECT_EQ(die->next(1, 7), expected);
    EXPECT_EQ(source->asked, 3);
    // One scripted value and three from the source must leave random's own sequence at its first
    // draw, where plain still is.
    EXPECT_EQ(random.range(0, 1000), plain.range(0, 1000));
}

using DeviceId = RuntimeFixture;

TEST_F(DeviceId, MadeOnceKeptInTheStoreAndNeverLogged) {
    Services services(rt);
    std::string id = services.deviceUniqueIdentifier();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(services.deviceUniqueIdentifier(), id);
    EXPECT_EQ(rt.settings().getString("DeviceId"), id);
    for (const auto& l : logLines) EXPECT_EQ(l.find(id), std::string::npos);
}

}  // namespace
}  // namespace test
