/*
 * Checks the rules of an autoplayed match by comparing the board's state with cues counted from
 * the transcript. check() reads the new transcript lines, notices a new board, and then tests
 * pawns, rolls, moves, the turn and the fast-forward button in that order. It keeps counts and the
 * prompt's state from one call to the next, so it has to run after every frame. When the winners
 * panel first shows, endOfMatch() compares it with the finishing order gathered along the way.
 */
#include "match_invariants.hpp"

#include <algorithm>
#include <set>

#include "game/match_settings.hpp"
#include "game/winner_manager.hpp"
#include "platform/scene/builtin_components.hpp"
#include "platform/scene/scene_object.hpp"

namespace test {

// Later calls change nothing, so the message kept is that of the first broken rule.
void MatchInvariants::fail(const std::string& what) {
    if (failure.empty()) failure = what + " at t=" + std::to_string(m_.now());
}

// Reads on from read_, which moves past complete lines only; a line still without its newline is
// left for the next call. The counts run over the whole session, not one match.
void MatchInvariants::readTranscript() {
    const std::string_view text = m_.session().transcriptView();
    for (std::size_t pos = text.find('\n', read_); pos != std::string_view::npos;
         pos = text.find('\n', read_)) {
        const std::string_view line = text.substr(read_, pos - read_);
        if (line.find("\"cue\":\"dice\"") != std::string_view::npos) ++diceCues_;
        if (line.find("\"cue\":\"player\"") != std::string_view::npos) ++playerCues_;
        read_ = pos + 1;
    }
}

// The cue counts are left alone because they belong to the transcript, which goes on across
// matches.
void MatchInvariants::startMatch(GameScript& g) {
    board_ = &g;
    finishingOrder_.clear();
    panelSeen_ = false;
    promptWasShown_ = true;  // the first roll of a match follows the scene's start, not a hand-over
}

void MatchInvariants::check() {
    if (!failure.empty() || m_.runtime().sceneName() != "Ludo") return;
    readTranscript();
    GameScript& g = m_.board();
    // Another board address means a new match, so what was gathered for the old one is dropped
    // before any rule is tested.
    if (&g != board_) startMatch(g);
    const int players = MatchSettings::of(m_.runtime()).howManyPlayers;

    int sidesFinished = 0;
    for (const SideSlot& s : sideSlots()) {
        int home = 0;
        for (int i = 0; i < 4; ++i) {
            const PawnSlot& p = g.pawnsOf(s.side)[i];
            const int steps = g.pawns[p.index].steps;
            if (steps < 0 || steps > 57)
                return fail(std::string(p.pawnName) + " at " + std::to_string(steps));
            home += steps == 57;
            // Only a finished pawn loses its button, for the rest of the match.
            if (g.pawns[p.index].button->enabled != (steps != 57))
                return fail(std::string(p.pawnName) + "'s button");
            if (!isInPlay(s.side, players) && steps != 0) return fail("a side not in play moved");
        }
        if (g.sideOf(s.side).totalInHouse != home) return fail(std::string(s.tag) + "'s in-house count");
        if (home == 4) {
            // The order is built here from what the pawns show, independently of the game's
            // winnersList, so that endOfMatch() can compare the two.
            ++sidesFinished;
            if (std::find(finishingOrder_.begin(), finishingOrder_.end(), s.side) == finishingOrder_.end())
                finishingOrder_.push_back(s.side);
        }
    }

    // One roll per offer: a roll hides the prompt the hand-over showed.
    if (diceCues_ > rollsSeen_ + 1) return fail("two rolls in one frame");
    // This needs the prompt as it stood after the previous frame, since the roll has already
    // hidden it by now. That is why promptWasShown_ is updated only after this test.
    if (diceCues_ == rollsSeen_ + 1 && !promptWasShown_) return fail("a roll without an offer");
    // With four players the match is decided once three sides are home, and the fourth may not
    // roll again.
    if (diceCues_ > rollsSeen_ && sidesFinished == players - 1)
        return fail("a roll after the match was decided");
    rollsSeen_ = diceCues_;
    promptWasShown_ = g.RollImageObjectRef->activeSelf();
    // One move per roll.
    if (playerCues_ > moves_ && diceCues_ == rollsAtLastMove_) return fail("a pawn moved twice for one roll");
    // If a move came after the fifth roll, this holds 5, and another move cue while the count is
    // still 5 fails above. The starting value is the largest size_t, so a first move cannot match
    // it.
    if (playerCues_ > moves_) rollsAtLastMove_ = diceCues_;
    moves_ = playerCues_;

    // The roll is offered to one side at a time: never a pending computer roll and the button
    // at once; the die, the frame and the offer with the side whose turn it is, never a finished one.
    if (g.aiRolling && g.DiceRollButton->interactable) return fail("the button and a computer roll at once");
    // No turn means the match is over. Otherwise the offer is judged only once it has settled:
    // prompt shown, no die animation running and no tween moving.
    if (g.playerTurn == std::nullopt) {
        if (sidesFinished != players - 1)
            return fail("the match ended with " + std::to_string(sidesFinished) + " sides home");
    } else if (g.RollImageObjectRef->activeSelf() && g.selectDiceNumAnimation == 0 &&
               m_.runtime().tweens().idle()) {
        const std::optional<Side> turn = g.playerTurn;
        if (!isInPlay(*turn, players)) return fail(std::string("the turn with ") + tagOf(*turn));
        if (g.sideOf(*turn).totalInHouse == 4 && g.lastRolledPlayer == g.playerTurn)
            return fail("the roll offered to a finished side");
        // Until somebody has rolled, the die may lie elsewhere.
        if (g.diceRoll->position() != g.sideOf(*turn).diceRollPos->position() &&
            g.lastRolledPlayer != std::nullopt)
            return fail("the die away from the side to roll");
        for (const SideSlot& s : sideSlots())
            if (g.sideOf(s.side).frame->activeSelf() != (s.side == *turn)) return fail("the turn frames");
    }

    // Fast-forward is offered only against the computer, once red (the person) is home, while
    // the match goes on.
    const bool offered = g.fastForwardButton->activeSelf();
    if (offered && !(MatchSettings::of(m_.runtime()).isAIActive && g.sideOf(Side::Red).totalInHouse == 4))
        return fail("fast-forward offered while a person plays");
    // The reverse is looser: the button may still be missing while red was the last to roll,
    // before any roll, or once the match is over.
    if (!offered && MatchSettings::of(m_.runtime()).isAIActive && g.sideOf(Side::Red).totalInHouse == 4 &&
        g.playerTurn != std::nullopt && g.lastRolledPlayer != Side::Red && g.lastRolledPlayer != std::nullopt)
        return fail("no fast-forward once only the computer plays on");

    // panelSeen_ lets the end be checked once per match, though the panel stays up for many
    // frames.
    if (g.gameCompletedScreen->activeSelf() && !panelSeen_) {
        panelSeen_ = true;
        endOfMatch(g);
    }
}

void MatchInvariants::endOfMatch(GameScript& g) {
    // Counted before the checks, so a match that fails one still counts as ended.
    ++matchesEnded_;
    const int players = MatchSettings::of(m_.runtime()).howManyPlayers;
    if (g.playerTurn != std::nullopt) return fail("the panel before the match ended");
    const std::set<Side> unique(g.winnersList.begin(), g.winnersList.end());
    if (unique.size() != g.winnersList.size()) return fail("a side listed twice");
    if (g.winnersList.size() != static_cast<std::size_t>(players - 1)) return fail("winners short");
    // check() has already added any side that finished in this very frame, so the two lists can be
    // compared directly.
    if (g.winnersList != finishingOrder_) return fail("winners out of finishing order");
    for (Side s : g.winnersList)
        if (g.sideOf(s).totalInHouse != 4) return fail(std::string(tagOf(s)) + " listed unfinished");
    // One winner ends a two-player match, two a three-player one, three a four-player one.
    const WinnerManager* w = g.gameCompletedScreen->getComponent<WinnerManager>();
    if (w->winnerTextRef->text != (players == 2 ? "WINNER" : "WINNERS"))
        return fail("the title " + w->winnerTextRef->text);
    // Indexed by the numeric value of Side below, so the order here must follow that of the
    // enumerators.
    const SceneObject* entries[] = {w->redWinner, w->greenWinner, w->blueWinner, w->yellowWinner};
    // The side that did not finish has an entry too: with three players winnersList holds two
    // sides, but three entries must show.
    for (const SideSlot& s : sideSlots())
        if (entries[static_cast<int>(s.side)]->activeSelf() != isInPlay(s.side, players))
            return fail(std::string("the entry of ") + s.tag + " on the panel");
    if (g.fastForwardButton->activeSelf() || m_.runtime().display().timeScale != 1)
        return fail("fast-forward past the panel");
}

}  // namespace test
