#include "board_fixture.hpp"

#include "game/match_settings.hpp"
#include "platform/scene/builtin_components.hpp"
#include "platform/scene/scene_object.hpp"

namespace test {

BoardMatch::BoardMatch(MatchSetup setup) : fps_(setup.fps) {
    Session::Options o;
    o.seed = setup.seed;
    o.dice = setup.dice;
    o.autoplay = setup.autoplay;
    o.fps = setup.fps;
    if (!setup.viaMenu) o.scene = "Ludo";
    session_ = std::make_unique<Session>(o);
    if (!setup.viaMenu) {
        // A session starts from the process's start values (no players yet): write the settings
        // as the menu would, then open the board afresh with them.
        MatchSettings::of(runtime()).howManyPlayers = setup.players;
        MatchSettings::of(runtime()).isAIActive = setup.computer;
        runtime().loadScene("Ludo");
        wait(frame());
    } else {
        static const char* friends[] = {"", "", "two_player", "three_player", "four_player"};
        static const char* computer[] = {"", "", "two_player_AI", "three_player_AI", "four_player_AI"};
        // The splash advertisement covers the menu at start: tapped away, as a player would.
        tap("AdSplash");
        EXPECT_TRUE(tap(setup.computer ? "vsAISelect" : "vsFriendsSelect"));
        EXPECT_TRUE(tap(setup.computer ? computer[setup.players] : friends[setup.players]));
        wait(frame());
    }
    EXPECT_EQ(runtime().sceneName(), "Ludo");
}

GameScript& BoardMatch::board() {
    GameScript* g = session_->find<GameScript>();
    if (!g) {
        ADD_FAILURE() << "no board in scene " << runtime().sceneName();
        std::abort();
    }
    return *g;
}

bool BoardMatch::runUntil(const std::function<bool()>& done, double limit) {
    const double end = now() + limit;
    while (!done()) {
        if (now() > end) return false;
        wait(frame());
    }
    return true;
}

void BoardMatch::handOver() {
    board().InitializeDice();
    wait(0.2);
}

void BoardMatch::queueDice(std::initializer_list<int> values) {
    for (int v : values) runtime().random().scripted->push_back(v);
}

SceneObject& BoardMatch::square(Side side, int index) {
    return *board().sideOf(side).movementBlocks[static_cast<std::size_t>(index)];
}

void BoardMatch::place(const PawnSlot& p, int s) {
    steps(p) = s;
    if (s == 0) {
        token(p).setPosition(board().pawns[p.index].basePos);
    } else {
        SceneObject& sq = square(p.side, s - 1);
        token(p).setPosition(sq.position());
        pawn(p).square = sq.name;
    }
}

std::vector<std::string> BoardMatch::highlighted() {
    std::vector<std::string> out;
    for (const PawnSlot& p : pawnSlots())
        if (border(p).activeInHierarchy()) out.push_back(p.pawnName);
    return out;
}

bool BoardMatch::idle() {
    if (!runtime().tweens().idle()) return false;
    // Only the scene's own: the services' timers on persistent objects (the push client's poll of
    // its inbox, an advertisement's reload) are not the match's.
    for (SceneObject* o : runtime().objects())
        if (!o->persistent && runtime().scheduler().hasPending(o->id())) return false;
    return true;
}

std::vector<double> BoardMatch::cueTimes(const std::string& cue) {
    std::vector<double> out;
    for (auto& r : session_->records("sound"))
        if (r["cue"] == cue) out.push_back(r["t"].get<double>());
    return out;
}

}  // namespace test
