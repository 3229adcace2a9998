/*
 * Taps the game's buttons in place of a person. afterFrame deals with an interstitial first, then
 * refreshes two caches, the board with its tap targets and the action now possible, and waits out
 * that action's pause before act taps. The caches are keyed to the runtime's object version and
 * event count, so quiet frames cost little. nextDue reports when the waiting action falls due,
 * from the same pending state.
 */
#include "autoplayer.hpp"

#include <vector>

#include "game_script.hpp"
#include "match_settings.hpp"
#include "platform/scene/builtin_components.hpp"
#include "platform/scene/runtime.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/services/house_ads.hpp"
#include "platform/services/services.hpp"

namespace {
// Slack for rounding when the clock is compared with a due time: 0.1 + 0.2 gives slightly more
// than 0.3, and a frame at 0.3 should still count as due.
constexpr double kTimeEpsilon = 1e-9;

// The board controller of the current scene, if it is the board scene.
GameScript* searchBoard(Runtime& runtime) {
    for (SceneObject* o : runtime.objects())
        if (!o->destroyed)
            if (GameScript* g = o->getComponent<GameScript>()) return g;
    return nullptr;
}

bool isPersonsTurn(const GameScript& board) {
    const std::optional<Side> side = board.playerTurn;
    if (!side || !isInPlay(*side, MatchSettings::of(board.runtime()).howManyPlayers)) return false;
    // Against the computer just red is a person; otherwise each side in play is.
    return !board.aiRolling && (!MatchSettings::of(board.runtime()).isAIActive || *side == Side::Red);
}
}  // namespace

bool GameAutoplayer::wanted(GameScript& board, Want& want) const {
    const MatchSettings& settings = MatchSettings::of(board.runtime());
    // The end panel comes before the board's own buttons, so a finished match is restarted rather
    // than played on.
    if (board.gameCompletedScreen->activeInHierarchy()) {
        want = {Action::PlayAgain, settings.aiRollDiceWaitTime};
        return true;
    }
    if (board.DiceRollButton->pressable() && isPersonsTurn(board)) {
        want = {Action::Roll, settings.aiRollDiceWaitTime};
        return true;
    }
    // As GameScript::tapTargetLive, on buttons found once; most are not interactable.
    bool anyInteractable = false;
    // No null check is needed once afterFrame has filled the array: a pawn without a tap target
    // points at `never_`, which stays false.
    for (const bool* interactable : pawnTapsInteractable_) anyInteractable |= *interactable;
    if (!anyInteractable) return false;
    for (const Button* tap : pawnTaps_) {
        if (tap && tap->interactable && tap->pressable()) {
            want = {Action::Pawn, settings.aiMovePlayerCoinWaitTime};
            return true;
        }
    }
    return false;
}

void GameAutoplayer::act(Runtime& runtime, GameScript& board, const Want& want) {
    if (want.action == Action::PlayAgain) {
        runtime.tapByName("yesGameCompleted");
        return;
    }
    if (want.action == Action::Roll) {
        runtime.tapByName(board.DiceRollButton->gameObject().name);
        return;
    }
    std::vector<const PawnEntry*> live;
    for (const PawnEntry& p : board.pawns)
        if (board.tapTargetLive(p)) live.push_back(&p);
    // The upper bound of range is exclusive: with three live pawns it draws 0, 1 or 2.
    const PawnEntry* chosen = live[runtime.random().range(0, static_cast<int>(live.size()))];
    runtime.tapByName(chosen->pawnName);
}

void GameAutoplayer::afterFrame(Runtime& runtime) {
    // An interstitial covers everything: closed first, the pause counted from when it appeared.
    HouseAds* ads = runtime.services().existingAds();
    if (std::optional<double> shownAt = ads ? ads->interstitialShownAt() : std::nullopt) {
        pending_ = Action::CloseAd;
        since_ = *shownAt;
        pause_ = MatchSettings::of(runtime).aiRollDiceWaitTime;
        if (runtime.now() + kTimeEpsilon < since_ + pause_) return;
        // Clearing this makes a board action that was waiting under the advertisement begin a
        // fresh pause.
        pending_ = Action::None;
        runtime.tapByName(HouseAds::kCloseButton);
        return;
    }
    // Looked for again only when objects came or went: this runs after every frame.
    if (boardFoundAt_ != runtime.objectsVersion() + 1) {
        board_ = searchBoard(runtime);
        boardFoundAt_ = runtime.objectsVersion() + 1;
        for (std::size_t i = 0; i < pawnTaps_.size(); ++i) {
            pawnTaps_[i] = board_ ? board_->pawns[i].border->button : nullptr;
            pawnTapsInteractable_[i] = pawnTaps_[i] ? &pawnTaps_[i]->interactable : &never_;
        }
    }
    GameScript* board = board_;
    // What a person could do only changes when game code ran; in between, moves glide on.
    if (wantSeenAt_ != runtime.eventCount() + 1) {
        hasWant_ = board && wanted(*board, want_);
        wantSeenAt_ = runtime.eventCount() + 1;
    }
    if (!hasWant_) {
        pending_ = Action::None;
        return;
    }
    const Want& want = want_;
    // The pause starts when the kind of action changes, so an action that stays possible keeps its
    // first time over many frames.
    if (want.action != pending_) {
        pending_ = want.action;
        since_ = runtime.now();
        pause_ = want.pause;
    }
    if (runtime.now() + kTimeEpsilon < since_ + pause_) return;
    // Cleared before the tap, so that a second roll in a row gets a pause of its own.
    pending_ = Action::None;
    act(runtime, *board, want);
}

double GameAutoplayer::nextDue(const Runtime& /*runtime*/) const {
    // With nothing waiting, no finite time is due.
    if (pending_ == Action::None) return std::numeric_limits<double>::infinity();
    return since_ + pause_;
}

std::unique_ptr<Autoplayer> makeGameAutoplayer() { return std::make_unique<GameAutoplayer>(); }
