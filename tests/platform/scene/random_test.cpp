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
    for (int i = 0; i < 20; ++i) EXPECT_EQ(die->next(1, 7), twin->next(1, 7));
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
