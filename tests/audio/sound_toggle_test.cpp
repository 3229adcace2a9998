// The sound button: off silences every cue and changes nothing else; the choice is shown by the
// button's picture, reported in the state record and remembered between runs.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/scene/builtin_components.hpp"
#include "support/session.hpp"

namespace test {
namespace {

using nlohmann::json;

std::unique_ptr<Session> start(const std::string& dataDir, bool autoplay = false) {
    return startPastTheSplash(dataDir, 9, autoplay);
}

// A missing object or one without an image gives an empty name, so a comparison with a picture's
// name fails instead of crashing.
std::string pictureOf(Session& s, const char* name) {
    SceneObject* o = s.runtime().find(name);
    return o && o->image ? o->image->sprite.name : "";
}

// A whole four-player computer match and the next one's start, with sound on or off from the
// first frame: every record but the cues, in order, at its time.
std::vector<json> wholeMatch(bool soundOn, std::size_t& cues) {
    // Declared before the session, so it is destroyed after it and the directory lasts as long as
    // the session does.
    TempDir data;
    // The unnamed stream closes at the end of the statement, so the choice is on disk before the
    // session starts.
    std::ofstream(data.file("settings.json")) << (soundOn ? R"({"sound": "on"})" : R"({"sound": "off"})");
    auto s = start(data.path(), true);
    s->tap("vsAISelect");
    s->tap("four_player_AI");
    // Play is polled in steps of ten virtual seconds. Without a winner the loop gives up at 4000,
    // and the caller's check for a Winner event then fails.
    while (s->transcriptView().find("\"Winner\"") == std::string::npos && s->headless().time() < 4000)
        s->wait(10);
    // As the steps are fixed, two runs with the same events stop at the same time, and this tail
    // covers the same span in both.
    s->wait(10);
    std::vector<json> rest;
    cues = 0;
    for (const json& r : s->records()) {
        if (r["kind"] == "sound")
            ++cues;
        else
            rest.push_back(r);
    }
    return rest;
}

TEST(SoundToggle, OffThroughAWholeMatchPlaysNoCueAndChangesNoEvent) {
    std::size_t cuesOn = 0, cuesOff = 0;
    const std::vector<json> on = wholeMatch(true, cuesOn);
    const std::vector<json> off = wholeMatch(false, cuesOff);
    // The lower bound shows that the sounding run really had cues to silence; otherwise the zero
    // below would prove little.
    EXPECT_GT(cuesOn, 100u);
    EXPECT_EQ(cuesOff, 0u);
    bool ended = false;
    // Only the sounding run is searched, since the equality below carries the result over to the
    // silent one.
    for (const json& r : on) ended = ended || (r["kind"] == "event" && r["name"] == "Winner");
    EXPECT_TRUE(ended);
    EXPECT_EQ(on, off);
}

TEST(SoundToggle, ShowsItsStateAndIsRememberedUnderItsOwnKey) {
    TempDir data;
    {
        // The block ends this session before the settings file is read and before the second
        // session opens the same directory.
        auto s = start(data.path());
        EXPECT_EQ(s->state()["sound"], true) << "on by default";
        EXPECT_EQ(pictureOf(*s, "SoundToggle"), "sound_on");
        // The silent steps below are all compared with this count, so a cue from any of them would
        // show.
        const std::size_t cues = s->sounds().size();
        ASSERT_TRUE(s->tap("SoundToggle"));
        EXPECT_EQ(s->state()["sound"], false);
        EXPECT_EQ(pictureOf(*s, "SoundToggle"), "sound_off");
        EXPECT_EQ(s->sounds().size(), cues) << "turning sound off is silent";
        s->tap("vsFriendsSelect");
        EXPECT_EQ(s->sounds().size(), cues) << "the menu's buttons are silent";
        EXPECT_FALSE(s->tap("SoundToggle")) << "on the menu's first screen only";
        s->tap("two_player");
        s->wait(0.5);
        // The board's button shows the same choice.
        EXPECT_EQ(s->state()["sound"], false);
        EXPECT_EQ(pictureOf(*s, "SoundToggle"), "sound_off");
        s->tap("DiceRoll");
        s->wait(3);
        EXPECT_EQ(s->sounds().size(), cues) << "the die rolls without its cue";
    }
    std::ifstream in(data.file("settings.json"));
    const json stored = json::parse(in);
    // The file stores the choice as a word, while the state record reports it as a boolean.
    EXPECT_EQ(stored["sound"], "off");
    {
        auto s = start(data.path());
        EXPECT_EQ(s->state()["sound"], false) << "remembered";
        EXPECT_EQ(pictureOf(*s, "SoundToggle"), "sound_off");
        s->tap("vsFriendsSelect");
        s->tap("two_player");
        s->wait(0.5);
        // Counted just before the tap, so the one extra cue can only come from turning sound on.
        const std::size_t cues = s->sounds().size();
        ASSERT_TRUE(s->tap("SoundToggle"));
        EXPECT_EQ(s->sounds().size(), cues + 1) << "turning sound on is heard";
        EXPECT_EQ(s->sounds().back(), "button");
        EXPECT_EQ(s->state()["sound"], true);
        EXPECT_EQ(pictureOf(*s, "SoundToggle"), "sound_on");
        // The rest of the board's settings are untouched.
        EXPECT_EQ(s->state()["playerTurn"], "RED");
    }
}

// Each press is reported with what it turned sound to, on the menu and on the board alike.
TEST(SoundToggle, EachPressIsReportedWithWhatItTurnedSoundTo) {
    TempDir data;
    auto s = start(data.path());
    auto toggles = [&] {
        std::vector<json> params;
        for (const json& r : s->records("event"))
            if (r["name"] == "Sound_Toggle") params.push_back(r["params"]);
        return params;
    };
    ASSERT_TRUE(s->tap("SoundToggle"));
    ASSERT_TRUE(s->tap("SoundToggle"));
    ASSERT_TRUE(s->tap("SoundToggle"));
    s->tap("vsFriendsSelect");
    s->tap("two_player");
    s->wait(0.5);
    ASSERT_TRUE(s->tap("SoundToggle"));
    const json off = json::array({json::array({"Sound", "Off"})}),
               on = json::array({json::array({"Sound", "On"})});
    EXPECT_EQ(toggles(), (std::vector<json>{off, on, off, on}));
}

TEST(SoundToggle, AStoredValueOtherThanOffLeavesSoundOn) {
    // The inner quotes make each value a JSON string. "OFF" shows that case matters, and "0" that
    // a zero does not count as off.
    for (const char* value : {"\"on\"", "\"OFF\"", "\"\"", "\"0\""}) {
        SCOPED_TRACE(value);
        TempDir data;
        std::ofstream(data.file("settings.json")) << "{\"sound\": " << value << "}";
        EXPECT_EQ(start(data.path())->state()["sound"], true);
    }
}

}  // namespace
}  // namespace test
