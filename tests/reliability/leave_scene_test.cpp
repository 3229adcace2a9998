// Leaving the board while a pawn moves, routines wait and delayed calls are due — by the exit
// confirmation's yes (from the exit button or the back key) at every moment of a turn, and by the
// winners panel's yes: nothing of the old scene runs afterwards, and nothing leaks (the test
// build's leak check runs when the test program ends).
#include <gtest/gtest.h>

#include <set>

#include "game/game_script.hpp"
#include "platform/scene/builtin_components.hpp"
#include "platform/scene/runtime.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/services/house_ads.hpp"
#include "support/session.hpp"

namespace test {
namespace {
using nlohmann::json;

// A component put into the board scene with its own of everything that can be under way: a
// delayed call, a routine and a move, each renewing itself. What it did is kept beside it, with
// the frame it happened in, so that the test sees it after it is gone.
struct ProbeLog {
    std::vector<std::pair<std::uint64_t, std::string>> ran;
    int destroyed = 0;
};

class Probe : public Component {
public:
    ProbeLog* log = nullptr;
    bool wantsUpdate() const override { return true; }
    void Update() override { note("update"); }
    void OnDestroy() override { ++log->destroyed; }
    const OperationTable& operations() const override {
        static const OperationTable ops = {LUDO_OP(Probe, Ping), LUDO_OP(Probe, Arrived)};
        return ops;
    }
    void begin() {
        invokeLater("Ping", 0.05);
        startRoutine(Tick());
        move();
    }
    void Ping() {
        note("delayed call");
        invokeLater("Ping", 0.05);
    }
    void Arrived() {
        note("move completed");
        move();
    }

private:
    Routine Tick() {
        for (;;) {
            co_await Wait(0.05);
            note("routine");
        }
    }
    void move() {
        const Vec3 to = gameObject().position().x < 100 ? Vec3{300, 500, 0} : Vec3{20, 300, 0};
        runtime().tweens().start({&gameObject(), {to}, 0, 0.3, Easing::Linear, &gameObject(), "Arrived"},
                                 runtime().now());
    }
    void note(const char* what) { log->ran.emplace_back(runtime().frameCount(), what); }
};

GameScript* boardOf(Session& s) { return s.find<GameScript>(); }

// What was under way on the board at the moment of leaving, in a player's words.
std::set<std::string> underWay(Session& s, double lastRoll, double lastMotionEnd) {
    std::set<std::string> out;
    GameScript* g = boardOf(s);
    const double now = s.runtime().now();
    if (!s.runtime().tweens().idle()) out.insert("a pawn moving");
    if (now - lastMotionEnd < 0.2) out.insert("the hand-over's delayed call");
    if (g->aiRolling && g->RollImageObjectRef->activeSelf()) out.insert("the computer's roll routine");
    if (now - lastRoll < 0.64) out.insert("the dice animation");
    if (now - lastRoll < 1.0) out.insert("the eligibility routine");
    for (const PawnEntry& p : g->pawns)
        if (p.border->activeSelf()) out.insert("pawns highlighted");
    if (g->gameCompletedScreen->activeInHierarchy()) out.insert("the winners panel");
    return out;
}

// Records of the board after the menu came back: there must be none.
std::vector<std::string> boardRecordsAfterLeaving(Session& s) {
    static const std::set<std::string> boardCues = {"dice", "player", "dismissal", "safe-house", "win"};
    static const std::set<std::string> boardEvents = {"Game_Completed",
                                                      "Winner",
                                                      "Replay_InGame_Action",
                                                      "Exit_From_InGame_Appear",
                                                      "Exit_From_InGame_Action",
                                                      "Game_Started",
                                                      "AdBanner"};
    auto boardLine = [](const std::string& text) {
        for (const char* part : {"Cool !!", "You need", "WON", "GAME ENDED", "error"})
            if (text.find(part) != std::string::npos) return true;
        return false;
    };
    std::vector<std::string> out;
    bool board = false, left = false;
    for (const json& r : s.records()) {
        if (r["kind"] == "scene") {
            board = board || r["name"] == "Ludo";
            left = board && r["name"] == "Main Menu";
        }
        if (!left) continue;
        if (r["kind"] == "sound" && boardCues.count(r["cue"])) out.push_back(r.dump());
        if (r["kind"] == "event" && boardEvents.count(r["name"])) out.push_back(r.dump());
        if (r["kind"] == "log" && boardLine(r["text"])) out.push_back(r.dump());
    }
    return out;
}

// Closes an interstitial advertisement if one covers the screen, as a player would.
void closeAdvertisement(Session& s) {
    if (s.runtime().services().ads().interstitialShownAt()) s.tap(HouseAds::kCloseButton);
}

enum class Way { ExitButton, BackKey };

// A four-player match against the computer, red played by autoplay; at `leaveAt` seconds of the
// board the player leaves it by the exit confirmation, with a probe of its own under way.
struct LeaveResult {
    std::set<std::string> underWay;
    std::vector<std::string> afterwards;
    std::size_t probeRunsAfterwards = 0;
    int probeDestroyed = 0;
    bool menuBack = false;
};

LeaveResult leaveAt(double leaveAt, Way way) {
    Session::Options o;
    o.seed = 77;
    // Red cannot use its 3 and passes; blue brings a pawn out with its 6 and moves it on with
    // its 4; green's 5 is of no use: every kind of moment, red's and the computer's.
    o.dice = {3, 6, 4, 5};
    o.autoplay = true;
    Session s(o);
    s.tap("AdSplash");
    s.tap("vsAISelect");
    s.tap("four_player_AI");
    double lastRoll = -10, lastMotionEnd = -10;
    bool moving = false;
    s.headless().afterFrame = [&](Runtime& rt) {
        if (rt.sceneName() != "Ludo") return;
        const bool nowMoving = !rt.tweens().idle();
        if (moving && !nowMoving) lastMotionEnd = rt.now();
        moving = nowMoving;
    };
    std::size_t rollsSeen = 0;
    const double start = s.runtime().now();
    while (s.runtime().now() < start + leaveAt) {
        s.wait(1.0 / 60);
        const auto sounds = s.sounds();
        std::size_t rolls = std::count(sounds.begin(), sounds.end(), "dice");
        if (rolls > rollsSeen) lastRoll = s.runtime().now();
        rollsSeen = rolls;
        closeAdvertisement(s);
    }
    LeaveResult r;
    EXPECT_EQ(s.runtime().sceneName(), "Ludo");
    r.underWay = underWay(s, lastRoll, lastMotionEnd);
    ProbeLog log;
    SceneObject& probeObject = s.runtime().createObject("probe");
    Probe& probe = probeObject.addComponent<Probe>();
    probe.log = &log;
    probe.begin();
    if (way == Way::ExitButton)
        s.tap("ExitMethod");
    else
        s.back();
    closeAdvertisement(s);
    EXPECT_TRUE(s.tap("yesMethod"));
    closeAdvertisement(s);
    // The load happens at the end of the frame; then the menu runs on its own for a while.
    s.wait(1.0 / 60);
    const std::uint64_t loadedAt = s.runtime().frameCount();
    s.wait(6);
    r.menuBack = s.runtime().sceneName() == "Main Menu";
    r.afterwards = boardRecordsAfterLeaving(s);
    for (const auto& [frame, what] : log.ran) r.probeRunsAfterwards += frame > loadedAt;
    r.probeDestroyed = log.destroyed;
    return r;
}

TEST(LeavingTheBoard, ByTheExitConfirmationAtAnyMomentOfATurnNothingOfItRunsAfterwards) {
    std::set<std::string> covered;
    int cases = 0;
    for (Way way : {Way::ExitButton, Way::BackKey}) {
        // Every few frames across the first turns: red's roll and move, the computer's turns.
        for (double t = 0.05; t < 8; t += way == Way::ExitButton ? 0.13 : 0.41) {
            SCOPED_TRACE((way == Way::ExitButton ? "exit button, " : "back key, ") + std::to_string(t) +
                         " s");
            const LeaveResult r = leaveAt(t, way);
            covered.insert(r.underWay.begin(), r.underWay.end());

            EXPECT_TRUE(r.menuBack);
            EXPECT_EQ(r.afterwards, std::vector<std::string>{});
            EXPECT_EQ(r.probeRunsAfterwards, 0u);
            EXPECT_EQ(r.probeDestroyed, 1);
            ++cases;
        }
    }
    // The moments did catch everything that can be under way in a turn.
    EXPECT_EQ(covered, (std::set<std::string>{"a pawn moving", "the hand-over's delayed call",
                                              "the computer's roll routine", "the dice animation",
                                              "the eligibility routine", "pawns highlighted"}));
    EXPECT_GT(cases, 70);
}

// The end of a match: a two-player match against the computer, played to its end by autoplay.
class AtTheEnd : public ::testing::Test {
protected:
    // Runs to the frame the end-of-game routine starts in ("Game_Completed"), a probe under way.
    std::unique_ptr<Session> toTheEnd() {
        Session::Options o;
        o.seed = 5;
        o.autoplay = true;
        auto s = std::make_unique<Session>(o);
        s->tap("AdSplash");
        s->tap("vsAISelect");
        s->tap("two_player_AI");
        std::size_t read = 0;
        auto completed = [&] {
            const std::string& text = s->transcriptText();
            const bool seen = text.find("\"name\":\"Game_Completed\"", read) != std::string::npos;
            read = text.size();
            return seen;
        };
        while (!completed() && s->runtime().now() < 3 * 3600) s->wait(1.0 / 60);
        EXPECT_TRUE(boardOf(*s)->playerTurn == std::nullopt);
        SceneObject& probeObject = s->runtime().createObject("probe");
        Probe& probe = probeObject.addComponent<Probe>();
        probe.log = &log;
        probe.begin();
        return s;
    }
    // Leaves by the named taps, each after closing an advertisement that covers the screen.
    void leave(Session& s, std::initializer_list<const char*> taps) {
        for (const char* name : taps) {
            closeAdvertisement(s);
            if (std::string(name) == "back")
                s.back();
            else
                EXPECT_TRUE(s.tap(name)) << name;
        }
        closeAdvertisement(s);
        s.wait(1.0 / 60);
        loadedAt = s.runtime().frameCount();
    }
    std::size_t probeRunsAfterwards() const {
        std::size_t n = 0;
        for (const auto& [frame, what] : log.ran) n += frame > loadedAt;
        return n;
    }
    ProbeLog log;
    std::uint64_t loadedAt = 0;
};

TEST_F(AtTheEnd, LeavingWhileTheEndOfGameRoutineWaitsStopsIt) {
    auto s = toTheEnd();
    leave(*s, {"ExitMethod", "yesMethod"});
    s->wait(5);
    EXPECT_EQ(s->runtime().sceneName(), "Main Menu");
    EXPECT_EQ(boardRecordsAfterLeaving(*s), std::vector<std::string>{}) << "no winners panel, no Winner";
    EXPECT_EQ(probeRunsAfterwards(), 0u);
    EXPECT_EQ(log.destroyed, 1);
}

TEST_F(AtTheEnd, FromTheWinnersPanelNoAndYesOnTheConfirmationLeaveNothingRunning) {
    for (bool viaConfirmation : {false, true}) {
        SCOPED_TRACE(viaConfirmation ? "back key, then yes on the confirmation" : "no on the panel");
        log = {};
        auto s = toTheEnd();
        s->wait(1.6);
        ASSERT_TRUE(boardOf(*s)->gameCompletedScreen->activeInHierarchy());
        if (viaConfirmation)
            leave(*s, {"back", "yesMethod"});
        else
            leave(*s, {"noGameCompleted"});
        s->wait(5);
        EXPECT_EQ(s->runtime().sceneName(), "Main Menu");
        EXPECT_EQ(boardRecordsAfterLeaving(*s), std::vector<std::string>{});
        EXPECT_EQ(probeRunsAfterwards(), 0u);
        EXPECT_EQ(log.destroyed, 1);
    }
}

TEST_F(AtTheEnd, ReplayStartsAFreshBoardAndNothingOfTheOldOneRuns) {
    auto s = toTheEnd();
    s->wait(1.6);
    GameScript* old = boardOf(*s);
    ASSERT_TRUE(old->gameCompletedScreen->activeInHierarchy());
    const std::size_t before = s->records().size();
    leave(*s, {"yesGameCompleted"});
    GameScript* fresh = boardOf(*s);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(s->runtime().sceneName(), "Ludo");
    EXPECT_EQ(fresh->playerTurn, Side::Red);
    EXPECT_TRUE(fresh->winnersList.empty());
    EXPECT_EQ(fresh->sideOf(Side::Red).totalInHouse + fresh->sideOf(Side::Green).totalInHouse, 0);
    // Until the fresh board's first roll, nothing of the old match is heard of again.
    s->wait(0.4);
    const auto records = s->records();
    for (std::size_t i = before; i < records.size(); ++i) {
        const json& r = records[i];
        EXPECT_FALSE(r["kind"] == "sound" && r["cue"] != "button") << r.dump();
        EXPECT_FALSE(r["kind"] == "event" && (r["name"] == "Winner" || r["name"] == "Game_Completed"))
            << r.dump();
    }
    EXPECT_EQ(probeRunsAfterwards(), 0u);
    EXPECT_EQ(log.destroyed, 1);
}

}  // namespace
}  // namespace test
