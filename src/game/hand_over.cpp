// The hand-over between two rolls: settles finished sides and captures, then offers the roll to
// the side whose turn it is.
#include "game_script.hpp"
#include "match_settings.hpp"
#include "platform/scene/builtin_components.hpp"
#include "platform/scene/scene_object.hpp"

// The save comes before the delayed step, so it holds the board with win detection and capture
// still to run; a resumed match comes back through here and settles them then.
void GameScript::InitializeDice() {
    // A quiet point of the turn: what the match needs to carry on is all in the record.
    saveMatch();
    invokeLater("InitializeDiceDelay", 0.2);
}

void GameScript::InitializeDiceDelay() {
    // For green, blue or yellow played by a person, setDiceInteractableStatus leaves the button
    // alone, so this line is what lets them roll.
    DiceRollButton->interactable = true;
    RollImageObjectRef->setActive(true);
    DiceImageObjRef->setActive(false);

    // Runs before the turn is read below: a capture sets playerTurn back to the mover's side, and
    // the die and frame must follow it.
    winDetection();
    captureStep();
    offerFastForward();

    if (MatchSettings::of(runtime()).isAIActive)
        RollImageObjectRef->image->sprite = playerTurn == Side::Red ? RollImageRollRef : AIImageRollRef;

    const int players = MatchSettings::of(runtime()).howManyPlayers;
    const std::optional<Side> turn = playerTurn;
    if (turn && isInPlay(*turn, players)) {
        diceRoll->setPosition(sideOf(*turn).diceRollPos->position());
        for (SideEntry& s : sides) s.frame->setActive(s.side == *turn);
    }
    for (Side side : sidesInPlay(players)) clearSideSelection(side);

    selectDiceNumAnimation = 0;
    setDiceInteractableStatus();
}

void GameScript::setDiceInteractableStatus() {
    aiRolling = false;
    // PlayersNotInitialized compares this with playerTurn after the roll; if they differ, it
    // highlights pawns but moves none by itself.
    lastRolledPlayer = playerTurn;
    const std::optional<Side> turn = playerTurn;
    if (!turn || !isInPlay(*turn, MatchSettings::of(runtime()).howManyPlayers)) return;
    if (*turn == Side::Red) {
        DiceRollButton->interactable = true;
    } else if (MatchSettings::of(runtime()).isAIActive) {
        // Makes the evaluation hand even several movable pawns to movePlayer instead of waiting
        // for a tap.
        aiRolling = true;
        DiceRollButton->interactable = false;
        startRoutine(rollDice());
    }
}

void GameScript::clearSideSelection(Side side) {
    for (PawnEntry& p : pawnsOf(side)) p.button->interactable = false;
    for (PawnEntry& p : pawnsOf(side)) {
        p.border->setActive(false);
        setTapTarget(p, false);
    }
}

// Switches only the highlight's own button; the token's button separately marks the pawn as
// choosable.
void GameScript::setTapTarget(const PawnEntry& pawn, bool live) {
    if (Button* tap = pawn.border->button) tap->interactable = live;
}

bool GameScript::tapTargetLive(const PawnEntry& pawn) const {
    return pawn.border->button && pawn.border->button->pressable();
}
