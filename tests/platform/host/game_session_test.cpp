#include "platform/host/game_session.hpp"

#include <gtest/gtest.h>

namespace {

// A run given no seed gets one drawn by its session, a new one each time; a given seed is kept.
TEST(GameSession, DrawsASeedWhenNoneIsGivenAndKeepsAGivenOne) {
    QuietHost host;
    SessionOptions o;
    o.assetDir = LUDO_SOURCE_ASSETS;
    o.seed = 42;
    EXPECT_EQ(GameSession(o, host, GameHooks{}).runtime().options().seed, 42u);
    o.seed.reset();
    const std::uint64_t a = GameSession(o, host, GameHooks{}).runtime().options().seed;
    const std::uint64_t b = GameSession(o, host, GameHooks{}).runtime().options().seed;
    EXPECT_NE(a, b) << "two draws of 64 bits alike";
}

}  // namespace
