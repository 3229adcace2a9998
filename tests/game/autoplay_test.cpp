#include <gtest/gtest.h>

#include "board_fixture.hpp"
#include "menu/main_menu_script.hpp"
#include "platform/parts.hpp"
#include "platform/scene_object.hpp"

namespace test {
namespace {

// Watches a match frame by frame and reports the first broken invariant.
class Invariants {
public:
    explicit Invariants(BoardMatch& m) : m_(m) {}

    // Called after every frame.
    void check() {
        if (!failure.empty() || m_.runtime().sceneName() != "Ludo") return;
        GameScript& g = m_.board();
        const int players = MainMenuScript::howManyPlayers;
        for (const SideSlot& s : sideSlots()) {
            int finished = 0;
            for (int i = 0; i < 4; ++i) {
                const PawnSlot& p = pawnsOf(s.side)[i];
                const int steps = g.*p.steps;
                if (steps < 0 || steps > 57) return fail(std::string(p.pawnName) + " has " + std::to_string(steps));
                finished += steps == 57;
                // Only a finished pawn has lost its button for good.
                if ((g.*p.button)->enabled != (steps != 57)) return fail(std::string(p.pawnName) + " button");
                if (!isInPlay(s.side, players) && steps != 0) return fail("a side not in play moved");
            }
            if (g.*s.inHouse != finished) return fail(std::string(s.tag) + " in-house count");
        }
        // One roll per offer: a roll hides the prompt that the hand-over showed.
        const std::size_t rolls = diceCues();
        if (rolls > rollsSeen_ + 1) return fail("two rolls in one frame");
        if (rolls == rollsSeen_ + 1 && !promptWasShown_) return fail("a roll without an offer");
        rollsSeen_ = rolls;
        promptWasShown_ = g.RollImageObjectRef->activeSelf();
        // One move per roll.
        const std::size_t moves = moveCues();
        if (moves > movesSeen_ && rolls == rollsAtLastMove_) return fail("a pawn moved twice for one roll");
        if (moves > movesSeen_) rollsAtLastMove_ = rolls;
        movesSeen_ = moves;
        // The roll is offered to one side at a time: never a pending computer roll and the
        // button at once, and the die and frame with the side whose turn it is.
        if (g.aiRolling && g.DiceRollButton->interactable) return fail("button and computer roll");
        const std::optional<Side> turn = sideOfTag(g.playerTurn);
        if (turn && g.RollImageObjectRef->activeSelf()) {
            if (!isInPlay(*turn, players)) return fail("the turn is with a side not in play");
            if (g.diceRoll->position() != (g.*slotOf(*turn).diceCorner)->position()) return fail("die elsewhere");
            for (const SideSlot& s : sideSlots())
                if ((g.*s.frame)->activeSelf() != (s.side == *turn)) return fail("frames");
        }
    }

    std::string failure;
    std::size_t moves() const { return movesSeen_; }

private:
    void fail(const std::string& what) {
        failure = what + " at t=" + std::to_string(m_.now());
    }
    std::size_t diceCues() { return count("dice"); }
    std::size_t moveCues() { return count("player"); }
    std::size_t count(const std::string& cue) {
        // The transcript grows; only its new lines are read.
        const std::string_view text = m_.session().transcriptView();
        for (std::size_t pos = text.find('\n', read_); pos != std::string::npos; pos = text.find('\n', read_)) {
            std::string_view line(text.data() + read_, pos - read_);
            if (line.find("\"cue\":\"dice\"") != std::string_view::npos) ++dice_;
            if (line.find("\"cue\":\"player\"") != std::string_view::npos) ++player_;
            read_ = pos + 1;
        }
        return cue == "dice" ? dice_ : player_;
    }

    BoardMatch& m_;
    std::size_t read_ = 0, dice_ = 0, player_ = 0;
    std::size_t rollsSeen_ = 0, movesSeen_ = 0, rollsAtLastMove_ = static_cast<std::size_t>(-1);
    bool promptWasShown_ = true;
};

// Thirty virtual minutes of autoplay between people and against the computer keep every
// invariant of the turn cycle.
TEST(Autoplay, HalfAnHourOfPlayKeepsTheInvariants) {
    for (bool computer : {false, true}) {
        SCOPED_TRACE(computer ? "against the computer" : "between friends");
        BoardMatch m({.players = 4, .computer = computer, .seed = 11, .autoplay = true, .viaMenu = true});
        Invariants inv(m);
        m.session().headless().afterFrame = [&](Runtime&) { inv.check(); };
        m.wait(30 * 60);
        EXPECT_EQ(inv.failure, "");
        EXPECT_GT(inv.moves(), 100u);
    }
}

}  // namespace
}  // namespace test
