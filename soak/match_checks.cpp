/*
 * Follows a match by comparing each frame's board with what was remembered from the frame before.
 * Transcript lines arriving during a frame only raise counters and flags; afterFrame then weighs
 * them against the board and clears the per-frame ones, so a frame's lines must be fed in before
 * its afterFrame call. A new board first sets the remembered state, and is then checked in the
 * same frame like any other. The board is read and not changed, and the first broken rule is the
 * one kept.
 */
#include "match_checks.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "game/board_slots.hpp"
#include "game/game_script.hpp"
#include "game/match_settings.hpp"
#include "platform/scene/builtin_components.hpp"
#include "platform/scene/runtime.hpp"
#include "platform/scene/scene_object.hpp"

namespace {
bool has(std::string_view line, std::string_view part) { return line.find(part) != std::string_view::npos; }

// Objects marked destroyed may still be in the list, so they are skipped lest a dying board be
// taken for the current one. Returns null when the scene has no board yet, and afterFrame tries
// again next frame.
GameScript* findBoard(Runtime& runtime) {
    for (SceneObject* o : runtime.objects())
        if (!o->destroyed)
            if (GameScript* g = o->getComponent<GameScript>()) return g;
    return nullptr;
}

// A pawn whose step count equals this length has finished; the step checks use it as the upper
// bound.
int pathLength(const GameScript& g, Side side) {
    return static_cast<int>(g.sideOf(side).movementBlocks.size());
}
}  // namespace

// Lines are matched as raw text, not parsed, so this depends on the transcript's exact spelling:
// no spaces around colons, and for errors the text key straight after the kind.
void MatchChecks::onLine(std::string_view line) {
    if (has(line, "\"kind\":\"sound\"")) {
        if (has(line, "\"cue\":\"dice\"")) ++rollsThisFrame_;
        if (has(line, "\"cue\":\"dismissal\"")) ++capturesThisFrame_;
    } else if (has(line, "\"kind\":\"scene\"")) {
        sceneLoaded_ = true;
    } else if (has(line, "\"kind\":\"event\"") && has(line, "\"name\":\"MainMenu_Action_Continue\"")) {
        // Stays set across the scene load that follows, until newBoard consumes it.
        continuing_ = true;
    } else if (has(line, "\"kind\":\"event\"") && has(line, "\"name\":\"Sound_Toggle\"")) {
        soundToggled_ = true;
    } else if (has(line, "\"kind\":\"event\"") && has(line, "\"name\":\"Winner\"")) {
        ++winnerEvents_;
    } else if (has(line, "\"kind\":\"log\",\"text\":\"error: ")) {
        fail("reported runtime error: " + std::string(line));
    }
}

// Later failures are often just consequences of the first, so they are dropped. The time is that
// of the last afterFrame call, so a failure raised from onLine carries the previous frame's time.
void MatchChecks::fail(const std::string& what) {
    if (failure_.empty()) failure_ = what + " (at t=" + std::to_string(now_) + ")";
}

void MatchChecks::afterFrame(Runtime& runtime) {
    now_ = runtime.now();
    ++counts_.frames;
    if (sceneLoaded_) {
        // Whatever the old scene left is gone; the cues of its last frame went with it.
        board_ = nullptr;
        sceneLoaded_ = false;
        rollsThisFrame_ = capturesThisFrame_ = winnerEvents_ = 0;
    }
    if (!board_ && runtime.sceneName() == "Ludo")
        if (GameScript* g = findBoard(runtime)) newBoard(*g);
    // Also runs in the frame that found the board, so newBoard must leave the remembered steps and
    // rolls equal to the board's, or this would see false moves.
    if (board_) checkBoard(runtime, *board_);
    rollsThisFrame_ = capturesThisFrame_ = winnerEvents_ = 0;
    soundToggled_ = false;
}

void MatchChecks::newBoard(GameScript& g) {
    board_ = &g;
    ++counts_.boardsStarted;
    winnerReported_ = false;
    ended_ = false;
    finishOrder_.clear();
    movesSinceRoll_ = 0;
    rolledSinceHandOver_ = false;
    lastDie_ = 0;
    rolledSeen_ = 0;
    // Starts from the rolls already counted on the board, so only later ones show up as a
    // difference: with faces totalling 7 here, a total of 8 next frame is one roll.
    for (int c : g.rolled) rolledSeen_ += c;
    // Reading the flag also clears it, so a replay after a continued match is held to the
    // fresh-start rules below.
    if (std::exchange(continuing_, false)) {
        // A saved match carries on from its hand-over, where its record left it.
        for (std::size_t i = 0; i < g.pawns.size(); ++i) steps_[i] = g.pawns[i].steps;
        finishOrder_ = g.winnersList;
        // With the prompt taken as hidden, one already showing counts as a hand-over in the
        // checkBoard call that follows, and that is what offers the roll.
        promptShown_ = false;
        rollOffered_ = false;
        return;
    }
    // The first roll of a match follows the board's start, not a hand-over: it is offered too.
    promptShown_ = g.RollImageObjectRef->activeSelf();
    // Here a prompt already on screen is not counted as a hand-over, so the offer has to be made
    // by hand.
    rollOffered_ = true;
    // Every match starts from a fresh record, a replay too.
    for (std::size_t i = 0; i < g.pawns.size(); ++i) {
        const PawnEntry& p = g.pawns[i];
        steps_[i] = p.steps;
        if (steps_[i] != 0)
            fail(std::string(p.pawnName) + " starts with " + std::to_string(steps_[i]) + " steps");
        if (p.square != "none") fail(std::string(p.pawnName) + " starts recorded on " + p.square);
    }
    for (const SideSlot& s : sideSlots())
        if (g.sideOf(s.side).totalInHouse != 0) fail(std::string(s.tag) + " starts with pawns in house");
    if (!g.winnersList.empty()) fail("a match starts with winners");
    if (g.playerTurn != Side::Red) fail(std::string("a match starts with ") + turnTag(g.playerTurn));
}

// The order of the sections matters. The roll is read first so that moves can be judged by it, and
// moves come before the hand-over, which clears the roll, since both may fall in one frame.
// Finished sides are noted before the winners are compared with them.
void MatchChecks::checkBoard(Runtime& runtime, GameScript& g) {
    const int players = MatchSettings::of(runtime).howManyPlayers;
    const bool computer = MatchSettings::of(runtime).isAIActive;
    // Every roll counts its face, and sounds its cue while sound is on.
    int rolledTotal = 0;
    for (int c : g.rolled) rolledTotal += c;
    const int rollsThisFrame = rolledTotal - rolledSeen_;
    rolledSeen_ = rolledTotal;
    // Taps between two frames may switch sound off and on again: such a frame's cues are not
    // counted.
    const bool cuesCounted = soundWasOn_ && runtime.soundOn && !soundToggled_;
    // When sound differs between the two frames, or was toggled, neither this nor cuesCounted
    // holds and the cues go unjudged.
    const bool silent = !soundWasOn_ && !runtime.soundOn && !soundToggled_;
    soundWasOn_ = runtime.soundOn;
    if (cuesCounted && rollsThisFrame != rollsThisFrame_)
        fail(std::to_string(rollsThisFrame) + " rolls with " + std::to_string(rollsThisFrame_) +
             " dice cues");
    if (silent && rollsThisFrame_ + capturesThisFrame_ > 0) fail("a cue with sound off");

    // A roll, and what the roll was allowed to be.
    if (rollsThisFrame > 1) fail("two rolls in one frame");
    if (rollsThisFrame == 1) {
        ++counts_.rolls;
        // After the end the roll button stays as the last hand-over left it, so a person may
        // still roll; nothing may come of it (checked below).
        if (!ended_ && !rollOffered_) fail("a roll that no hand-over offered");
        // The offer is used up by one roll, so a second roll before the next hand-over fails.
        rollOffered_ = false;
        rolledSinceHandOver_ = true;
        movesSinceRoll_ = 0;
        lastDie_ = g.selectDiceNumAnimation;
        if (lastDie_ < 1 || lastDie_ > 6) fail("a roll of " + std::to_string(lastDie_));
    }

    // Step counters, finished pawns and what moved.
    int sentHome = 0;
    for (const SideSlot& s : sideSlots()) {
        const int length = pathLength(g, s.side);
        int finished = 0;
        for (const PawnEntry& p : g.pawnsOf(s.side)) {
            const std::size_t i = static_cast<std::size_t>(p.index);
            // newBoard fills steps_ by place in the pawn list while this reads it by the pawn's
            // index, so the two must agree.
            const int steps = p.steps, before = steps_[i];
            const std::string name = p.pawnName;
            if (steps < 0 || steps > length) fail(name + " has " + std::to_string(steps) + " steps");
            finished += steps == length;
            if (p.button->enabled != (steps != length)) fail(name + "'s button disagrees with its steps");
            if (!isInPlay(s.side, players) && steps != 0) fail(name + " moved, its side not in play");
            // ended_ is set further down, so the move that ends the match passes even when the
            // turn is cleared in the same frame.
            if (steps != before && ended_) fail(name + " moved after the match ended");
            if (steps > before) {
                ++counts_.moves;
                if (!rolledSinceHandOver_) fail(name + " moved without a roll");
                if (++movesSinceRoll_ > 1) fail(name + " moved as a second pawn for one roll");
                // Leaving the base takes a six and lands on step 1; any other move adds exactly
                // the die. From 10 a roll of 4 must give 14, and the counter has to jump there
                // within one frame, since a stop at 12 would fail.
                const bool fair = before == 0 ? lastDie_ == 6 && steps == 1 : steps - before == lastDie_;
                if (!fair)
                    fail(name + " went from " + std::to_string(before) + " to " + std::to_string(steps) +
                         " on a roll of " + std::to_string(lastDie_));
            } else if (steps < before) {
                // A counter only falls by capture, which must bring it to 0 and cannot touch a
                // pawn that has finished.
                ++sentHome;
                if (steps != 0) fail(name + " went back to " + std::to_string(steps) + ", not to its base");
                if (before == length) fail(name + " was sent home from its house");
            }
            // Stored even after a failure, so the next frame is compared with what the board
            // really showed.
            steps_[i] = steps;
        }
        if (g.sideOf(s.side).totalInHouse != finished)
            fail(std::string(s.tag) + " has " + std::to_string(g.sideOf(s.side).totalInHouse) +
                 " in house but " + std::to_string(finished) + " finished pawns");
        // This order is worked out from the pawns alone, which makes it an independent record to
        // hold the game's own winners list against.
        if (finished == 4 &&
            std::find(finishOrder_.begin(), finishOrder_.end(), s.side) == finishOrder_.end())
            finishOrder_.push_back(s.side);
    }
    counts_.captures += static_cast<std::uint64_t>(sentHome);
    // Each pawn sent home needs its own cue, so two captured in one frame need two.
    if (cuesCounted && sentHome != capturesThisFrame_)
        fail(std::to_string(sentHome) + " pawns sent home with " + std::to_string(capturesThisFrame_) +
             " dismissal cues");

    // The roll is with one side at a time.
    if (g.aiRolling && g.DiceRollButton->interactable) fail("the roll button and a computer roll at once");
    const std::optional<Side> turn = g.playerTurn;
    const std::string turnName = turnTag(turn);
    if (!turn) {
        // An empty turn means the match is over. The flag stays set until a new board, so a turn
        // given back to a side in play is caught below.
        ended_ = true;
    } else if (!isInPlay(*turn, players)) {
        fail("the turn is with '" + turnName + "'");
    } else if (ended_) {
        fail("the turn went back to " + turnName + " after the match ended");
    } else if (computer && *turn != Side::Red && g.DiceRollButton->interactable) {
        fail("the roll button offered on the computer's turn (" + turnName + ")");
    }
    const bool shown = g.RollImageObjectRef->activeSelf();
    // Only the prompt's change from hidden to shown is a hand-over; while it stays up, nothing is
    // counted again.
    if (shown && !promptShown_) {
        ++counts_.handOvers;
        rollOffered_ = true;
        rolledSinceHandOver_ = false;
        movesSinceRoll_ = 0;
        checkHandOver(g);
    }
    promptShown_ = shown;
    if (shown && turn && isInPlay(*turn, players)) {
        if (g.diceRoll->position() != g.sideOf(*turn).diceRollPos->position())
            fail("the die is not at " + turnName + "'s corner");
        // Goes over all the side slots, so a frame lit for a side out of play fails too.
        for (const SideSlot& s : sideSlots())
            if (g.sideOf(s.side).frame->activeSelf() != (s.side == *turn))
                fail(std::string("the turn frame of ") + s.tag);
    }

    // Winners.
    const std::vector<Side>& winners = g.winnersList;
    for (std::size_t i = 0; i < winners.size(); ++i) {
        const Side w = winners[i];
        const std::string tag = tagOf(w);
        if (!isInPlay(w, players))
            fail("winner '" + tag + "' is not a side in play");
        else if (g.sideOf(w).totalInHouse != 4)
            fail("winner " + tag + " has not 4 in house");
        if (std::count(winners.begin(), winners.end(), w) > 1) fail(tag + " is listed twice");
        // The winners must match the start of the finishing order. They may be fewer, because a
        // side that has just finished need not be listed until the next hand-over.
        if (i >= finishOrder_.size() || finishOrder_[i] != winners[i]) fail("winners out of finishing order");
    }
    const bool panel = g.gameCompletedScreen && g.gameCompletedScreen->activeInHierarchy();
    // Play ends with one side left, so four players give three winners.
    const std::size_t expectedWinners = static_cast<std::size_t>(players - 1);
    if (panel && (!ended_ || winners.size() != expectedWinners)) fail("the winners panel before the end");
    if (winnerEvents_ > 0) {
        if (winnerReported_ || winnerEvents_ > 1) fail("the winners reported twice");
        if (!ended_ || !panel) fail("the winners reported without the end and its panel");
        if (winners.size() != expectedWinners)
            fail("the match ended with " + std::to_string(winners.size()) + " winners");
        winnerReported_ = true;
        ++counts_.matchesEnded;
    }
}

// Judges whether the match should go on. It relies on checkBoard having brought finishOrder_ up to
// date in this frame, and unlike the winners check there it demands the full list.
void MatchChecks::checkHandOver(GameScript& g) {
    if (!checkMatchEnd) return;
    const int players = MatchSettings::of(g.runtime()).howManyPlayers;
    int unfinished = 0;
    for (Side s : sidesInPlay(players)) unfinished += g.sideOf(s).totalInHouse < 4;
    if (g.winnersList != finishOrder_) fail("a hand-over with a finished side not yet listed");
    if (!g.playerTurn) {
        // With three players, two finished sides leave one unfinished and the turn must be empty;
        // with one finished, two remain and the turn must go to one of those.
        if (unfinished != 1) fail("the match ended with " + std::to_string(unfinished) + " sides unfinished");
    } else {
        if (unfinished < 2) fail("the match went on with one side unfinished");
        if (g.sideOf(*g.playerTurn).totalInHouse == 4)
            fail(std::string("the roll offered to ") + tagOf(*g.playerTurn) + ", finished");
    }
}
