#pragma once
// A board scene run in-process, and small helpers to put a match into a given state.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/board_slots.hpp"
#include "game/game_script.hpp"
#include "support/session.hpp"

namespace test {

struct MatchSetup {
    int players = 4;
    bool computer = false;
    std::vector<int> dice = {};
    std::uint64_t seed = 1;
    bool autoplay = false;
    // From the menu's buttons (the analytics client is then initialised), or straight into the
    // board scene with the settings written by hand.
    bool viaMenu = false;
    int fps = 60;
};

class BoardMatch {
public:
    explicit BoardMatch(MatchSetup setup = {});

    Session& session() { return *session_; }
    Runtime& runtime() { return session_->runtime(); }
    // The board controller of the current scene (fails the test when there is none).
    GameScript& board();
    double now() { return runtime().now(); }
    double frame() const { return 1.0 / fps_; }

    // Runs frames one by one until `done` holds (true) or `limit` seconds have passed (false).
    bool runUntil(const std::function<bool()>& done, double limit = 60);
    void wait(double seconds) { session_->wait(seconds); }
    bool tap(const std::string& name) { return session_->tap(name); }
    // Runs a hand-over (as after a move) and waits for it: the roll is then offered to the side
    // in playerTurn, as in the middle of a match. (The first roll of a match follows no
    // hand-over: the roll was never "offered", so its highlights always wait for a tap.)
    void handOver();
    // The next die values drawn, before the seeded ones.
    void queueDice(std::initializer_list<int> values);

    // Puts a pawn on its path (steps 1..57) or in its base (0) at once, with its record.
    void place(const PawnSlot& pawn, int steps);
    SceneObject& square(Side side, int index);
    PawnEntry& pawn(Side side, int numeral) { return board().pawns[pawnIndex(side, numeral)]; }
    PawnEntry& pawn(const PawnSlot& p) { return board().pawns[p.index]; }
    int& steps(const PawnSlot& p) { return board().pawns[p.index].steps; }
    SceneObject& token(const PawnSlot& p) { return *board().pawns[p.index].token; }
    SceneObject& border(const PawnSlot& p) { return *board().pawns[p.index].border; }
    Button& pawnButton(const PawnSlot& p) { return *board().pawns[p.index].button; }
    // The pawn names whose highlight border shows.
    std::vector<std::string> highlighted();
    // No token moving and no hand-over or routine pending: the match waits for input.
    bool idle();

    // Transcript helpers: times of a cue, and the log lines.
    std::vector<double> cueTimes(const std::string& cue);
    std::vector<std::string> logs() { return session_->logs(); }

private:
    std::unique_ptr<Session> session_;
    int fps_;
};

}  // namespace test
