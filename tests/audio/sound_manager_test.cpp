// The sound bank of the menu scene: six one-shot sources made at wake, published in the
// session's cues.
#include <gtest/gtest.h>

#include "audio/sound_manager_script.hpp"
#include "support/session.hpp"

namespace {

// Member pointers rather than plain pointers, so that one table serves the cues of any session.
// The first test pairs entry i with `clips[i]`, so a change of order here has to be made there
// too.
AudioSource* SoundCues::*const kPublished[] = {
    &SoundCues::buttonAudioSource, &SoundCues::dismissalAudioSource, &SoundCues::diceAudioSource,
    &SoundCues::winAudioSource,    &SoundCues::safeHouseAudioSource, &SoundCues::playerAudioSource,
};

class SoundBank : public ::testing::Test {};

TEST_F(SoundBank, MakesSixSilentOneShotSourcesInCueOrder) {
    test::Session s;
    SceneObject* bank = s.runtime().find("SoundBank");
    ASSERT_NE(bank, nullptr);
    std::vector<AudioSource*> sources;
    // The sources are gathered in the order the object lists its components, and the comparison by
    // index below rests on that order.
    for (auto& c : bank->components())
        if (auto* a = dynamic_cast<AudioSource*>(c.get())) sources.push_back(a);
    ASSERT_EQ(sources.size(), 6u);
    const char* clips[] = {"button", "dismissal", "dice", "win", "safe-house", "player"};
    for (std::size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(clips[i]);
        EXPECT_EQ(sources[i]->clip.name, clips[i]);
        EXPECT_EQ(SoundCues::of(s.runtime()).*kPublished[i], sources[i]);
        EXPECT_FALSE(sources[i]->playOnAwake);
        EXPECT_FALSE(sources[i]->loop);
        EXPECT_EQ(sources[i]->volume, 1.0f);
    }
    // Time passes before the check so that a source starting by itself would show up in the sound
    // log.
    s.wait(0.5);
    EXPECT_TRUE(s.sounds().empty());

    // Each source is now played once through its published pointer, so the log must repeat the
    // clip names in table order.
    for (AudioSource* SoundCues::*source : kPublished) playCue(SoundCues::of(s.runtime()).*source);
    EXPECT_EQ(s.sounds(), (std::vector<std::string>(std::begin(clips), std::end(clips))));
}

TEST_F(SoundBank, ACueStartsAgainOnItsOneSource) {
    test::Session s;
    AudioSource* button = SoundCues::of(s.runtime()).buttonAudioSource;
    s.tap("AdSplash");  // the splash advertisement covers the menu at start
    s.tap("vsAISelect");
    s.tap("AIHardSelect");
    s.tap("AIHardSelect");
    // The three button taps give three entries, the repeated one included, while the tap on the
    // splash adds none.
    EXPECT_EQ(s.sounds(), (std::vector<std::string>{"button", "button", "button"}));
    // Playing makes no new sources: the mixer restarts the one there is.
    EXPECT_EQ(SoundCues::of(s.runtime()).buttonAudioSource, button);
    int sources = 0;
    for (auto& c : s.runtime().find("SoundBank")->components())
        sources += dynamic_cast<AudioSource*>(c.get()) != nullptr;
    EXPECT_EQ(sources, 6);
}

TEST_F(SoundBank, ReferencesEmptyWhenTheBankIsGone) {
    test::Session s;
    s.runtime().destroy(*s.runtime().find("SoundBank"));
    // The cues are read only after some session time, so the test does not ask for them to be
    // cleared within the `destroy` call itself.
    s.wait(0.1);
    const SoundCues& cues = SoundCues::of(s.runtime());
    for (AudioSource* SoundCues::*source : kPublished) EXPECT_EQ(cues.*source, nullptr);
    playCue(cues.buttonAudioSource);  // silent, not a crash
    EXPECT_TRUE(s.sounds().empty());
}

// Two sessions in one process each play on their own bank.
TEST_F(SoundBank, EachSessionHasItsOwnCues) {
    test::Session a, b;
    ASSERT_NE(SoundCues::of(a.runtime()).buttonAudioSource, nullptr);
    // Each cue's owner must be the bank found in its own session; a cue table shared by both
    // sessions would fail one of these two checks.
    EXPECT_EQ(&SoundCues::of(a.runtime()).buttonAudioSource->gameObject(), a.runtime().find("SoundBank"));
    EXPECT_EQ(&SoundCues::of(b.runtime()).buttonAudioSource->gameObject(), b.runtime().find("SoundBank"));
    playCue(SoundCues::of(b.runtime()).diceAudioSource);
    // The dice cue was played in b alone, so a's log must stay empty.
    EXPECT_TRUE(a.sounds().empty());
    EXPECT_EQ(b.sounds(), (std::vector<std::string>{"dice"}));
}

}  // namespace
