// The sound bank of the menu scene: six one-shot sources made at wake, published class-level.
#include <gtest/gtest.h>

#include "audio/sound_manager_script.hpp"
#include "menu/main_menu_script.hpp"
#include "support/session.hpp"

namespace {

// The table holds the addresses of the class-level references, not their values, so it can be
// filled before a bank exists and dereferenced anew at each check. Its order must stay that of
// `clips` below, because index i pairs the two.
AudioSource* const* const kPublished[] = {
    &SoundManagerScript::buttonAudioSource,    &SoundManagerScript::dismissalAudioSource,
    &SoundManagerScript::diceAudioSource,      &SoundManagerScript::winAudioSource,
    &SoundManagerScript::safeHouseAudioSource, &SoundManagerScript::playerAudioSource,
};

class SoundBank : public ::testing::Test {
protected:
    // Class-level state outlives a Session, so the menu's is reset before each test builds its
    // own.
    void SetUp() override { MainMenuScript::resetClassState(); }
};

TEST_F(SoundBank, MakesSixSilentOneShotSourcesInCueOrder) {
    test::Session s;
    SceneObject* bank = s.runtime().find("SoundBank");
    ASSERT_NE(bank, nullptr);
    std::vector<AudioSource*> sources;
    for (auto& c : bank->components())
        if (auto* a = dynamic_cast<AudioSource*>(c.get())) sources.push_back(a);
    // An assertion rather than an expectation, because the loop below indexes the vector up to 5.
    ASSERT_EQ(sources.size(), 6u);
    const char* clips[] = {"button", "dismissal", "dice", "win", "safe-house", "player"};
    for (std::size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(clips[i]);
        EXPECT_EQ(sources[i]->clip.name, clips[i]);
        EXPECT_EQ(*kPublished[i], sources[i]);
        EXPECT_FALSE(sources[i]->playOnAwake);
        EXPECT_FALSE(sources[i]->loop);
        EXPECT_EQ(sources[i]->volume, 1.0f);
    }
    // Half a second of running gives a source that starts by itself time to show up in the records
    // before the first cue is asked for.
    s.wait(0.5);
    EXPECT_TRUE(s.sounds().empty());

    // Played in table order, the six cues must give exactly the six names of `clips`, with no
    // extra one and none missing.
    for (AudioSource* const* source : kPublished) playCue(*source);
    EXPECT_EQ(s.sounds(), (std::vector<std::string>(std::begin(clips), std::end(clips))));
}

TEST_F(SoundBank, ACueStartsAgainOnItsOneSource) {
    test::Session s;
    AudioSource* button = SoundManagerScript::buttonAudioSource;
    s.tap("AdSplash");  // the splash advertisement covers the menu at start
    s.tap("vsAISelect");
    s.tap("AIHardSelect");
    s.tap("AIHardSelect");
    // Four taps, the splash's included, must leave exactly three cues; the repeated level button
    // is heard both times.
    EXPECT_EQ(s.sounds(), (std::vector<std::string>{"button", "button", "button"}));
    // Playing makes no new sources: the mixer restarts the one there is.
    EXPECT_EQ(SoundManagerScript::buttonAudioSource, button);
    int sources = 0;
    for (auto& c : s.runtime().find("SoundBank")->components())
        sources += dynamic_cast<AudioSource*>(c.get()) != nullptr;
    EXPECT_EQ(sources, 6);
}

TEST_F(SoundBank, ReferencesEmptyWhenTheBankIsGone) {
    { test::Session s; }
    // The inner scope has destroyed the session, and these references outlive it, so they must
    // read null rather than point at freed sources.
    for (AudioSource* const* source : kPublished) EXPECT_EQ(*source, nullptr);
    playCue(SoundManagerScript::buttonAudioSource);  // silent, not a crash
}

}  // namespace
