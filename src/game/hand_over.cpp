// The hand-over between two rolls: settles finished sides and captures, then offers the roll to
// the side whose turn it is.
#include "board_slots.hpp"
#include "game_script.hpp"
#include "match_settings.hpp"
#include "platform/scene/builtin_components.hpp"
#include "platform/scene/scene_object.hpp"

void GameScript::InitializeDice() {
    // A quiet point of the turn: what the match needs to carry on is all in the record.
    saveMatch();
    invokeLater("InitializeDiceDelay", 0.2);
}

void GameScript::InitializeDiceDelay() {
    DiceRollButton->interactable = true;
    RollImageObjectRef->SetActive(true);
    DiceImageObjRef->SetActive(false);

    winDetection();
    captureStep();
    offerFastForward();

    if (MatchSettings::of(runtime()).isAIActive)
        RollImageObjectRef->image->sprite = playerTurn == "RED" ? RollImageRollRef : AIImageRollRef;

    const int players = MatchSettings::of(runtime()).howManyPlayers;
    const std::optional<Side> turn = sideOfTag(playerTurn);
    if (turn && isInPlay(*turn, players)) {
        diceRoll->setPosition((this->*slotOf(*turn).diceCorner)->position());
        for (const SideSlot& s : sideSlots()) (this->*s.frame)->SetActive(s.side == *turn);
    }
    for (Side side : sidesInPlay(players)) clearSideSelection(slotOf(side));

    selectDiceNumAnimation = 0;
    setDiceInteractableStatus();
}

void GameScript::setDiceInteractableStatus() {
    aiRolling = false;
    lastRolledPlayer = playerTurn;
    const std::optional<Side> turn = sideOfTag(playerTurn);
    if (!turn || !isInPlay(*turn, MatchSettings::of(runtime()).howManyPlayers)) return;
    if (*turn == Side::Red) {
        DiceRollButton->interactable = true;
    } else if (MatchSettings::of(runtime()).isAIActive) {
        aiRolling = true;
        DiceRollButton->interactable = false;
        startRoutine(rollDice());
    }
}

void GameScript::clearSideSelection(const SideSlot& side) {
    const PawnSlot* pawns = pawnsOf(side.side);
    for (int i = 0; i < 4; ++i) (this->*pawns[i].button)->interactable = false;
    for (int i = 0; i < 4; ++i) {
        (this->*pawns[i].border)->SetActive(false);
        setTapTarget(pawns[i], false);
    }
}

void GameScript::setTapTarget(const PawnSlot& pawn, bool live) {
    if (Button* tap = (this->*pawn.border)->button) tap->interactable = live;
}

bool GameScript::tapTargetLive(const PawnSlot& pawn) const {
    const SceneObject* border = this->*pawn.border;
    return border->button && border->button->pressable();
}
