// The board record's scene references and the scene start: screen settings, the banner, the
// start event, base positions, and which sides show for the number of players; or the match a
// save hands over.
#include <utility>

#include "audio/sound_manager_script.hpp"
#include "board_services.hpp"
#include "board_slots.hpp"
#include "game_script.hpp"
#include "match_save.hpp"
#include "match_settings.hpp"
#include "platform/scene/builtin_components.hpp"
#include "platform/scene/runtime.hpp"
#include "platform/scene/scene_object.hpp"

void GameScript::bind(Binder& b) {
    b.object("frameRed", frameRed);
    b.object("frameGreen", frameGreen);
    b.object("frameBlue", frameBlue);
    b.object("frameYellow", frameYellow);
    b.object("diceRedRef", diceRedRef);
    b.object("diceGreenRef", diceGreenRef);
    b.object("diceBlueRef", diceBlueRef);
    b.object("diceYellowRef", diceYellowRef);
    for (const PawnSlot& p : pawnSlots()) {
        b.object(p.fieldStem, this->*p.token);
        b.object(p.borderField, this->*p.border);
        b.button(p.buttonField, this->*p.button);
    }
    b.object("blueScreen", blueScreen);
    b.object("greenScreen", greenScreen);
    b.object("redScreen", redScreen);
    b.object("yellowScreen", yellowScreen);
    b.object("diceRoll", diceRoll);
    b.button("DiceRollButton", DiceRollButton);
    b.object("redDiceRollPos", redDiceRollPos);
    b.object("greenDiceRollPos", greenDiceRollPos);
    b.object("blueDiceRollPos", blueDiceRollPos);
    b.object("yellowDiceRollPos", yellowDiceRollPos);
    for (const SideSlot& s : sideSlots()) b.objects(s.pathField, this->*s.path);
    b.object("confirmScreen", confirmScreen);
    b.object("gameCompletedScreen", gameCompletedScreen);
    b.sprite("AIImageRollRef", AIImageRollRef);
    b.sprite("RollImageRollRef", RollImageRollRef);
    b.object("RollImageObjectRef", RollImageObjectRef);
    b.object("DiceImageObjRef", DiceImageObjRef);
    b.image("diceImageRef", diceImageRef);
    b.sprites("DiceImagesList", DiceImagesList);
    b.sprites("diceAnimImagesRefList", diceAnimImagesRefList);
    b.object("fastForwardButton", fastForwardButton);
    b.sprite("fastForwardSprite", fastForwardSprite);
    b.sprite("fastForwardOnSprite", fastForwardOnSprite);
}

const OperationTable& GameScript::operations() const {
    static const OperationTable ops = {
        LUDO_OP(GameScript, setColliders),
        LUDO_OP(GameScript, InitializeDice),
        LUDO_OP(GameScript, InitializeDiceDelay),
        LUDO_OP(GameScript, setDiceInteractableStatus),
        LUDO_OP(GameScript, DiceRoll),
        LUDO_OP(GameScript, rollDice),
        LUDO_OP(GameScript, PlayersNotInitialized),
        LUDO_OP(GameScript, redPlayerI_UI),
        LUDO_OP(GameScript, redPlayerII_UI),
        LUDO_OP(GameScript, redPlayerIII_UI),
        LUDO_OP(GameScript, redPlayerIV_UI),
        LUDO_OP(GameScript, greenPlayerI_UI),
        LUDO_OP(GameScript, greenPlayerII_UI),
        LUDO_OP(GameScript, greenPlayerIII_UI),
        LUDO_OP(GameScript, greenPlayerIV_UI),
        LUDO_OP(GameScript, bluePlayerI_UI),
        LUDO_OP(GameScript, bluePlayerII_UI),
        LUDO_OP(GameScript, bluePlayerIII_UI),
        LUDO_OP(GameScript, bluePlayerIV_UI),
        LUDO_OP(GameScript, yellowPlayerI_UI),
        LUDO_OP(GameScript, yellowPlayerII_UI),
        LUDO_OP(GameScript, yellowPlayerIII_UI),
        LUDO_OP(GameScript, yellowPlayerIV_UI),
        LUDO_OP(GameScript, GameCompletedRoutine),
        LUDO_OP(GameScript, yesGameCompleted),
        LUDO_OP(GameScript, noGameCompleted),
        LUDO_OP(GameScript, ExitMethod),
        LUDO_OP(GameScript, yesMethod),
        LUDO_OP(GameScript, noMethod),
        LUDO_OP(GameScript, FastForward),
    };
    return ops;
}

void GameScript::Start() {
    runtime().display().vSyncCount = 1;
    runtime().display().targetFrameRate = 30;
    showBannerIfAdsManager(runtime());
    randomNo = runtime().random().newGenerator();
    winnersList.clear();
    rolled = {};
    // A match handed over by the menu's continue button carries on; any other start is a new
    // match, and the save of an earlier one goes.
    std::optional<SavedMatch> resume = std::exchange(MatchToResume::of(runtime()).pending, std::nullopt);
    if (resume && resume->pathLengths != pathLengths()) {
        runtime().Log("saved match: not resumed, its paths do not fit this board");
        resume.reset();
    }
    if (!resume) {
        discardMatch(runtime());
        reportBoardEvent(runtime(), "Game_Started",
                         {{"Players", MatchSettings::of(runtime()).howManyPlayers}});
    }

    RollImageObjectRef->SetActive(true);
    RollImageObjectRef->image->sprite = RollImageRollRef;
    DiceImageObjRef->SetActive(false);

    // The tokens stand in their bases as the scene is built, shown or not.
    for (const PawnSlot& p : pawnSlots()) this->*p.basePos = (this->*p.token)->position();
    for (const PawnSlot& p : pawnSlots()) {
        (this->*p.border)->SetActive(false);
        setTapTarget(p, false);
    }
    for (const SideSlot& s : sideSlots()) (this->*s.finishedScreen)->SetActive(false);

    for (const SideSlot& s : sideSlots()) (this->*s.diceMarker)->SetActive(s.side == Side::Red);
    setColliders();

    const int players = MatchSettings::of(runtime()).howManyPlayers;
    if (players < 2 || players > 4) return;
    playerTurn = "RED";
    for (Side side : sidesInPlay(players)) (this->*slotOf(side).diceMarker)->SetActive(true);
    for (const SideSlot& s : sideSlots()) (this->*s.frame)->SetActive(s.side == Side::Red);
    for (const PawnSlot& p : pawnSlots())
        if (!isInPlay(p.side, players)) (this->*p.token)->SetActive(false);
    if (players == 4) diceRoll->setPosition(redDiceRollPos->position());
    if (resume) resumeMatch(*resume);
}

void GameScript::setColliders() {
    for (const PawnSlot& p : pawnSlots()) this->*p.triggerBox = (this->*p.token)->trigger;
}

// Kept for the pawn chooser, which calls it before choosing: the trigger boxes stay as they are.
void GameScript::enableDisableCollider(bool /*val*/) {}
