// The menu scene end to end: what a player sees and what the game reports, run in-process as
// `ludo --headless` runs it.
#include <gtest/gtest.h>

#include <algorithm>

#include <fstream>
#include <sstream>

#include "audio/sound_manager_script.hpp"
#include "menu/main_menu_script.hpp"
#include "platform/scene/builtin_components.hpp"
#include "services/analytics.hpp"
#include "support/session.hpp"

namespace {
using nlohmann::json;

// Each session stands for a fresh process: its settings start over.
class MainMenu : public ::testing::Test {
protected:
    // Starts a session on dataDir and returns it once the splash is tapped away, so the records
    // already hold the start-up events. Tests that look at later events either allow for those or
    // take a baseline count first. When dataDir is left empty, the session's own dataDir() tells
    // where its files are.
    static std::unique_ptr<test::Session> run(const std::string& dataDir = "", bool frameByFrame = false) {
        test::Session::Options o;
        o.dataDir = dataDir;
        o.frameByFrame = frameByFrame;
        auto s = std::make_unique<test::Session>(o);
        // The splash advertisement covers the menu at start: tapped away, as a player would.
        s->tap("AdSplash");
        return s;
    }
    // Replaces the whole settings file with this single key, so it has to run before the session
    // that should read it. The temporary stream closes at the end of the statement, which puts the
    // text on disk before the function returns.
    static void storeLevel(const std::string& dataDir, const std::string& text) {
        std::ofstream(dataDir + "/settings.json") << json{{"AILevel", text}}.dump();
    }
    static json storedSettings(const std::string& dataDir) {
        std::ifstream in(dataDir + "/settings.json");
        // With exceptions off, a missing or malformed file gives a discarded value instead of
        // throwing here; looking up a key in that value then throws and fails the calling test. A
        // file without the key reads as null, which equals no level name.
        return json::parse(in, nullptr, false);
    }
    // The sprites the three level buttons show, easy to hard.
    static std::vector<std::string> levelPictures(test::Session& s) {
        auto* menu = s.find<MainMenuScript>();
        return {menu->easyImage->sprite.name, menu->mediumImage->sprite.name, menu->hardImage->sprite.name};
    }
    // The scene, log, event and sound records of the transcript, as "kind:detail" lines.
    static std::vector<std::string> story(test::Session& s) {
        // Other kinds of record, such as "state", "tap-ignored", "ad" and "quit", are left out.
        // Parameters are appended as compact JSON, an array of name and value pairs, so comparing
        // a line also checks their order.
        std::vector<std::string> out;
        for (const json& r : s.records()) {
            const std::string kind = r["kind"];
            if (kind == "event")
                out.push_back("event:" + r["name"].get<std::string>() +
                              (r.contains("params") ? r["params"].dump() : ""));
            else if (kind == "sound")
                out.push_back("sound:" + r["cue"].get<std::string>());
            else if (kind == "log")
                out.push_back("log:" + r["text"].get<std::string>());
            else if (kind == "scene")
                out.push_back("scene:" + r["name"].get<std::string>());
        }
        return out;
    }
};

TEST_F(MainMenu, FirstRunReportsLaunchAppliesEasySilentlyAndStoresIt) {
    auto s = run();
    // Comparing the complete list also proves the silence: a cue played while the level is applied
    // would add a "sound:" line.
    EXPECT_EQ(story(*s), (std::vector<std::string>{
                             "scene:Main Menu",
                             "log:Enabling data collection.",
                             "log:Set user properties.",
                             "event:Launched",
                             "event:MainMenu_Appear",
                             R"(event:AIMenu_Action_Easy[["Action","EasySelected"]])",
                             // The advertising manager and the push handler start after the menu.
                             "event:AdSplash",
                             "log:Firebase Messaging Initialized",
                         }));
    EXPECT_EQ(levelPictures(*s), (std::vector<std::string>{"easy_selected", "medium_normal", "hard_normal"}));
    json state = s->state();
    EXPECT_EQ(state["screen"], "first");
    EXPECT_EQ(state["AILevel"], 1);
    EXPECT_EQ(state["howManyPlayers"], 0);
    EXPECT_EQ(state["isAIActive"], false);
    EXPECT_EQ(state["levelSelected"], "easy");
    // The data folder held no level before, so this value was written by the start itself and not
    // by a press.
    EXPECT_EQ(storedSettings(s->dataDir())["AILevel"], "easy");
    EXPECT_TRUE(s->runtime().find("quit")->activeInHierarchy());
    EXPECT_FALSE(s->runtime().find("BackButtonHit")->activeInHierarchy());

    // The same events reached the analytics client's file, with the device named.
    auto kept = readAnalyticsLog(s->dataDir() + "/analytics.jsonl");
    // The four are Launched, MainMenu_Appear, AIMenu_Action_Easy and AdSplash, in that order,
    // which makes index 2 the level event below. The count is asserted because the next lines
    // index into the list.
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_EQ(kept[0].name, "Launched");
    EXPECT_FALSE(kept[0].hasParameters);
    EXPECT_EQ(kept[2].name, "AIMenu_Action_Easy");
    EXPECT_EQ(kept[2].parameters, (std::vector<AnalyticsParameter>{{"Action", "EasySelected"}}));
    EXPECT_EQ(kept[2].userId, s->runtime().services().deviceUniqueIdentifier());
}

TEST_F(MainMenu, ChosenLevelIsAppliedOnTheNextRun) {
    // Declared outside the block so that the folder outlives the first session. That session is
    // destroyed at the closing brace, before the second one opens the same folder, so only what
    // reached the disk can carry the level over.
    test::TempDir data;
    {
        auto first = run(data.path());
        first->tap("vsAISelect");
        first->tap("AIHardSelect");
        EXPECT_EQ(first->state()["AILevel"], 10);
    }
    auto second = run(data.path());
    json state = second->state();
    EXPECT_EQ(state["AILevel"], 10);
    EXPECT_EQ(state["levelSelected"], "hard");
    EXPECT_EQ(levelPictures(*second),
              (std::vector<std::string>{"easy_normal", "medium_normal", "hard_selected"}));
    EXPECT_EQ(second->eventNames(),
              (std::vector<std::string>{"Launched", "MainMenu_Appear", "AIMenu_Action_Hard", "AdSplash"}));
    EXPECT_TRUE(second->sounds().empty());
}

TEST_F(MainMenu, StoredLevelNameIsMatchedExactly) {
    // The number alone cannot tell a match from a miss: "medium" and an unknown name both give 5.
    // The selected level (null when nothing matched) and the presence of an AIMenu_Action event
    // tell them apart. "Hard" and "hard " cover letter case and a trailing space.
    struct Case {
        std::string stored;
        int aiLevel;
        json selected;
        std::vector<std::string> events;
    };
    const std::vector<Case> cases = {
        {"easy", 1, "easy", {"Launched", "MainMenu_Appear", "AIMenu_Action_Easy", "AdSplash"}},
        {"medium", 5, "medium", {"Launched", "MainMenu_Appear", "AIMenu_Action_Medium", "AdSplash"}},
        {"hard", 10, "hard", {"Launched", "MainMenu_Appear", "AIMenu_Action_Hard", "AdSplash"}},
        {"Hard", 5, nullptr, {"Launched", "MainMenu_Appear", "AdSplash"}},
        {"hard ", 5, nullptr, {"Launched", "MainMenu_Appear", "AdSplash"}},
        {"", 5, nullptr, {"Launched", "MainMenu_Appear", "AdSplash"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("stored '" + c.stored + "'");
        test::TempDir data;
        storeLevel(data.path(), c.stored);
        auto s = run(data.path());
        json state = s->state();
        EXPECT_EQ(state["AILevel"], c.aiLevel);
        EXPECT_EQ(state["levelSelected"], c.selected);
        EXPECT_EQ(s->eventNames(), c.events);
        EXPECT_TRUE(s->sounds().empty());
        // A name that selects nothing is left as it was.
        EXPECT_EQ(storedSettings(data.path())["AILevel"], c.stored);
    }
}

TEST_F(MainMenu, FriendsTwoPlayersReportsThenAsksForTheBoard) {
    auto s = run();
    // The start-up lines are counted here and cut off below, so index 0 of what remains is the cue
    // of the first tap.
    const std::size_t before = story(*s).size();
    s->tap("vsFriendsSelect");
    EXPECT_EQ(s->state()["screen"], "friends");
    s->tap("two_player");
    // Gives the board scene time to open; the scene and Game_Started lines looked for below are
    // not expected straight after the tap.
    s->wait(0.1);
    std::vector<std::string> after = story(*s);
    after.erase(after.begin(), after.begin() + static_cast<long>(before));
    ASSERT_GE(after.size(), 4u);
    EXPECT_EQ(after[0], "sound:button");
    EXPECT_EQ(after[1], R"(event:MainMenu_Action_FS[["Action","FriendsSelected"]])");
    EXPECT_EQ(after[2], "sound:button");
    EXPECT_EQ(after[3], R"(event:Player_Selection_2[["Players","2"],["isAIActive","False"]])");
    // The board scene opens with the settings the button wrote.
    auto board = std::find(after.begin(), after.end(), "scene:Ludo");
    ASSERT_NE(board, after.end());
    // The search begins at the scene line and not at the start of the list, so it passes only if
    // Game_Started was reported after the board scene opened.
    EXPECT_NE(std::find(board, after.end(), R"(event:Game_Started[["Players","2"]])"), after.end());
    json state = s->state();
    EXPECT_EQ(state["scene"], "Ludo");
    EXPECT_EQ(MatchSettings::of(s->runtime()).howManyPlayers, 2);
    EXPECT_FALSE(MatchSettings::of(s->runtime()).isAIActive);
}

TEST_F(MainMenu, PlayerCountButtonsWriteTheMatchSettings) {
    struct Case {
        const char* mode;
        const char* button;
        int players;
        bool ai;
        const char* event;
    };
    const Case cases[] = {
        {"vsFriendsSelect", "two_player", 2, false, "Player_Selection_2"},
        {"vsFriendsSelect", "three_player", 3, false, "Player_Selection_3"},
        {"vsFriendsSelect", "four_player", 4, false, "Player_Selection_4"},
        {"vsAISelect", "two_player_AI", 2, true, "Player_Selection_2_AI"},
        {"vsAISelect", "three_player_AI", 3, true, "Player_Selection_3_AI"},
        {"vsAISelect", "four_player_AI", 4, true, "Player_Selection_4_AI"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // A new session for each case, so the event and cue counts below start from the same point
        // and no settings carry over from the previous button.
        auto s = run();
        s->tap(c.mode);
        ASSERT_TRUE(s->tap(c.button));
        // Read straight after the tap with no wait between, so the button has to write both
        // settings during the press and not when the board opens.
        EXPECT_EQ(MatchSettings::of(s->runtime()).howManyPlayers, c.players);
        EXPECT_EQ(MatchSettings::of(s->runtime()).isAIActive, c.ai);
        auto sent = test::eventsNamed(s->records(), c.event);
        ASSERT_EQ(sent.size(), 1u);
        // Both values travel as text: the count as "2" to "4" and the flag as "True" or "False"
        // with a capital. For three_player_AI the array is
        // [["Players","3"],["isAIActive","True"]].
        const json expected = json::array({json::array({"Players", std::to_string(c.players)}),
                                           json::array({"isAIActive", c.ai ? "True" : "False"})});
        EXPECT_EQ(sent[0], expected);
        // One cue for the mode button and one for the count button; the start adds none.
        EXPECT_EQ(s->sounds(), (std::vector<std::string>{"button", "button"}));
    }
}

TEST_F(MainMenu, FriendsAfterComputerMatchTurnsTheComputerOffAndKeepsTheLevel) {
    auto s = run();
    s->tap("vsAISelect");
    s->tap("AIHardSelect");
    s->tap("three_player_AI");
    EXPECT_TRUE(MatchSettings::of(s->runtime()).isAIActive);
    // No wait comes after the count button, so the menu must still be up to take this tap and the
    // two that follow. Had they not reached it, the count below would still be 3 and the computer
    // still on.
    s->tap("BackButtonHit");
    s->tap("vsFriendsSelect");
    s->tap("two_player");
    json state = s->state();
    EXPECT_EQ(state["howManyPlayers"], 2);
    EXPECT_EQ(state["isAIActive"], false);
    EXPECT_EQ(state["AILevel"], 10);
}

TEST_F(MainMenu, ScreensShowOnlyTheirOwnButtons) {
    auto s = run();
    // On the first screen the player-count and level buttons are out of reach.
    for (const char* hidden : {"two_player", "two_player_AI", "AIEasySelect", "BackButtonHit"})
        EXPECT_FALSE(s->tap(hidden)) << hidden;
    // Each refused tap leaves exactly one "tap-ignored" record, and the event count on the next
    // line shows that it reports nothing else.
    EXPECT_EQ(s->records("tap-ignored").size(), 4u);
    EXPECT_EQ(s->eventNames().size(), 4u);  // nothing but the start

    s->tap("vsAISelect");
    EXPECT_FALSE(s->tap("two_player"));
    EXPECT_FALSE(s->tap("vsFriendsSelect"));
    EXPECT_FALSE(s->tap("quit"));
    EXPECT_TRUE(s->runtime().find("BackButtonHit")->activeInHierarchy());

    s->tap("BackButtonHit");
    json state = s->state();
    EXPECT_EQ(state["screen"], "first");
    EXPECT_TRUE(s->runtime().find("quit")->activeInHierarchy());
    EXPECT_FALSE(s->runtime().find("BackButtonHit")->activeInHierarchy());
    // BackButtonHit was also tapped on the first screen, where it was refused. A count of 1
    // therefore shows that only the accepted tap was reported.
    EXPECT_EQ(test::eventsNamed(s->records(), "BackButtonHit").size(), 1u);
}

TEST_F(MainMenu, HeldBackKeyGoesBackOnceAndDoesNothingOnTheFirstScreen) {
    auto s = run("", /*frameByFrame=*/true);
    int heldFrames = 0;
    // Holds the key down through the next eight frames.
    s->headless().afterFrame = [&heldFrames](Runtime& rt) {
        if (heldFrames > 0) {
            --heldFrames;
            rt.setBackKey(true, false);
        }
    };
    // The first press is set here because the hook acts only once a frame has ended. The wait then
    // runs the held frames.
    auto hold = [&] {
        heldFrames = 8;
        s->runtime().setBackKey(true, false);
        s->wait(0.25);
    };

    s->tap("vsAISelect");
    // Taken after the mode button's own cue, so the difference below belongs to the held key
    // alone: one cue, not one for every held frame.
    const std::size_t soundsBefore = s->sounds().size();
    hold();
    EXPECT_EQ(s->state()["screen"], "first");
    EXPECT_EQ(test::eventsNamed(s->records(), "BackButtonHit").size(), 1u);
    EXPECT_EQ(s->sounds().size(), soundsBefore + 1);

    // Held again on the first screen: nothing happens but the advertising manager handing the
    // release to its library.
    const std::size_t recordsBefore = s->records().size();
    hold();
    s->back();
    auto records = s->records();
    // The exact count covers the long hold and the short press together, so a cue or a
    // BackButtonHit event from either would fail it. It is asserted first because the next lines
    // index two records past the old end.
    ASSERT_EQ(records.size(), recordsBefore + 2);
    EXPECT_EQ(records[recordsBefore]["kind"], "ad");
    EXPECT_EQ(records[recordsBefore + 1]["name"], "AdBackPress");
    EXPECT_EQ(s->state()["screen"], "first");

    // The friends screen goes back the same way.
    s->tap("vsFriendsSelect");
    s->back();
    EXPECT_EQ(s->state()["screen"], "first");
    // One from the hold on the computer screen and one from the press on the friends screen; the
    // presses made on the first screen added none.
    EXPECT_EQ(test::eventsNamed(s->records(), "BackButtonHit").size(), 2u);
}

TEST_F(MainMenu, PressingTheSelectedLevelAgainStoresAndReportsItAgainWithTheCue) {
    auto s = run();
    s->tap("vsAISelect");
    s->tap("AIEasySelect");
    s->tap("AIMediumSelect");
    s->tap("AIMediumSelect");
    // The first of the two comes from the start, which applies easy on a fresh folder, and the
    // second from the press. Both medium events come from presses, as the second press of a
    // selected level is not swallowed.
    EXPECT_EQ(test::eventsNamed(s->records(), "AIMenu_Action_Easy").size(), 2u);
    EXPECT_EQ(test::eventsNamed(s->records(), "AIMenu_Action_Medium").size(), 2u);
    EXPECT_EQ(s->sounds().size(), 4u);  // vs computer and three level presses
    EXPECT_EQ(levelPictures(*s), (std::vector<std::string>{"easy_normal", "medium_selected", "hard_normal"}));
    EXPECT_EQ(s->state()["AILevel"], 5);
    EXPECT_EQ(storedSettings(s->dataDir())["AILevel"], "medium");
}

TEST_F(MainMenu, QuitReportsThenPlaysTheCueThenEnds) {
    auto s = run();
    s->tap("quit");
    auto records = s->records();
    // Guards the indexing from the end: n is unsigned, so n - 3 would wrap round on a shorter
    // list.
    ASSERT_GE(records.size(), 3u);
    const auto n = records.size();
    EXPECT_EQ(records[n - 3]["name"], "Game_Quit");
    EXPECT_FALSE(records[n - 3].contains("params"));
    EXPECT_EQ(records[n - 2]["kind"], "sound");
    EXPECT_EQ(records[n - 1]["kind"], "quit");
    EXPECT_TRUE(s->headless().finished());
}

TEST_F(MainMenu, ReturningToTheMenuKeepsTheFirstWrapperAndDoesNotLaunchAgain) {
    auto s = run();
    // Kept to compare addresses after the scene change: the same pointer means that the same
    // wrapper survived, not that an equal one took its place.
    Analytics* first = Analytics::Instance(s->runtime());
    ASSERT_NE(first, nullptr);
    s->tap("vsAISelect");
    s->tap("AIMediumSelect");
    s->runtime().loadScene("Main Menu");
    s->wait(0.1);

    EXPECT_EQ(Analytics::Instance(s->runtime()), first);
    int wrappers = 0;
    // The runtime's list can still hold objects marked destroyed, so these are skipped; otherwise
    // a wrapper already discarded would count as a second one.
    for (SceneObject* o : s->runtime().objects())
        if (!o->destroyed && o->getComponent<Analytics>()) ++wrappers;
    EXPECT_EQ(wrappers, 1);

    const auto names = s->eventNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "Launched"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "MainMenu_Appear"), 2);
    // Returning applies the stored level again, as a start does, and that is the last event: no
    // second AdSplash follows it.
    EXPECT_EQ(names.back(), "AIMenu_Action_Medium");
    const auto logs = s->logs();
    // The menu logs this line each time it opens, while Launched above stays at one.
    EXPECT_EQ(std::count(logs.begin(), logs.end(), "Enabling data collection."), 2);

    json state = s->state();
    EXPECT_EQ(state["screen"], "first");
    EXPECT_EQ(state["levelSelected"], "medium");
    // The cue now plays through the new scene's bank.
    const SoundCues& cues = SoundCues::of(s->runtime());
    ASSERT_NE(cues.buttonAudioSource, nullptr);
    EXPECT_EQ(&cues.buttonAudioSource->gameObject(), s->runtime().find("SoundBank"));
    s->tap("vsFriendsSelect");
    // Two cues from before the reload (vs computer, medium) and one from this tap. Applying medium
    // again on return played nothing.
    EXPECT_EQ(s->sounds().size(), 3u);
}

// The layout a phone needs: every button big enough for a thumb, on the screen, none covering
// another on the same screen, and the top-right corner free for the store link.
TEST_F(MainMenu, LayoutGivesEveryButtonItsOwnThumbSizedPlace) {
    auto s = run();
    // Edges worked out from an object's centre and size, with y growing downwards, so t is smaller
    // than b. A button 200 wide centred at x 270 runs from l = 170 to r = 370.
    struct Rect {
        std::string name;
        float l, t, r, b;
    };
    // Picks the buttons whose direct parent is the named screen, and those with no parent, which
    // count for every screen. Hidden buttons are included, as activity is not checked; a button
    // nested deeper under a screen would not be found.
    auto screenButtons = [&](const char* screenName) {
        std::vector<Rect> out;
        for (SceneObject* o : s->runtime().objects()) {
            if (!o->button) continue;
            bool onScreen = o->parent() ? o->parent()->name == screenName : true;
            if (!onScreen) continue;
            Vec3 p = o->position();
            out.push_back({o->name, p.x - o->size.w / 2, p.y - o->size.h / 2, p.x + o->size.w / 2,
                           p.y + o->size.h / 2});
        }
        return out;
    };
    // Guards against a layout check that passes because it found no buttons. Quit and back have no
    // parent and are counted once for each of the three screens, giving 6; with the screens' own
    // 2, 3 and 6 and the first screen's 3 extras the sum is 20. A button added to the menu changes
    // this number.
    std::size_t total = 0;
    for (const char* screen : {"GameSelection", "FriendsPlayerSelection", "AIPlayerSelection"}) {
        SCOPED_TRACE(screen);
        std::vector<Rect> buttons = screenButtons(screen);  // with quit and back, always there
        total += buttons.size();
        for (const Rect& a : buttons) {
            SCOPED_TRACE(a.name);
            EXPECT_GE(a.r - a.l, 48);
            EXPECT_GE(a.b - a.t, 48);
            EXPECT_GE(a.l, 0);
            EXPECT_GE(a.t, 0);
            EXPECT_LE(a.r, 540);
            EXPECT_LE(a.b, 960);
            // The lowest 84 units are kept free, so a button's bottom edge may reach 876 at most.
            EXPECT_LE(a.b, 960 - 84) << "lies under the board's banner, which stays after a match";
            if (a.name != "MorePlaystoreApps") {
                // The corner is the area right of x = 460 and above y = 100. Only the store link
                // itself may reach into it.
                EXPECT_FALSE(a.r > 540 - 80 && a.t < 100) << "takes the store link's corner";
            }
            for (const Rect& b : buttons) {
                // Quit and back take turns, but never in one place: a back then a quick tap
                // where the back arrow was must not quit the game.
                if (&a == &b) continue;
                // The comparisons are strict, so buttons that merely share an edge do not overlap.
                EXPECT_FALSE(a.l < b.r && b.l < a.r && a.t < b.b && b.t < a.b) << "overlaps " << b.name;
            }
        }
    }
    // and on the first screen the store link, the continue button (shown while a match is
    // saved) and the sound button
    EXPECT_EQ(total, 3u * 2 + 2 + 3 + 6 + 1 + 2);
}

}  // namespace

namespace {
// Expects one JSON value per line and skips blank lines. Any other text in the program's output
// makes parse throw, which fails the test.
std::vector<nlohmann::json> parseLines(const std::string& text) {
    std::vector<nlohmann::json> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) out.push_back(nlohmann::json::parse(line));
    return out;
}

// Through the real program, as a player's bug report would be replayed.
TEST(MainMenuProgram, RemembersTheLevelBetweenRunsOfTheProgram) {
    test::TempDir data;
    auto first = test::runLudo({"--headless", "--data-dir", data.path(), "--seed", "3"},
                               "tap AdSplash\ntap vsAISelect\ntap AIHardSelect\nstate\n");
    ASSERT_EQ(first.status, 0) << first.err;
    auto records = parseLines(first.out);
    ASSERT_FALSE(records.empty());
    // The script ends with "state", so the last record is the state it printed.
    EXPECT_EQ(records.back()["screen"], "computer");
    EXPECT_EQ(records.back()["AILevel"], 10);

    // The splash is not tapped in this run, yet AdSplash is expected among the events below: it is
    // reported when the splash is shown, not when it is dismissed.
    auto second = test::runLudo({"--headless", "--data-dir", data.path(), "--seed", "3"}, "state\n");
    ASSERT_EQ(second.status, 0) << second.err;
    records = parseLines(second.out);
    std::vector<std::string> events;
    for (auto& r : records)
        if (r["kind"] == "event") events.push_back(r["name"]);
    EXPECT_EQ(events,
              (std::vector<std::string>{"Launched", "MainMenu_Appear", "AIMenu_Action_Hard", "AdSplash"}));
    EXPECT_EQ(records.back()["AILevel"], 10);
    EXPECT_EQ(records.back()["levelSelected"], "hard");
    // Both runs' events are in the one file.
    EXPECT_EQ(readAnalyticsLog(data.file("analytics.jsonl")).size(), 6u + 4u);
}
}  // namespace
