// The board record's scene references and the scene start: screen settings, the banner, the
// start event, base positions, and which sides show for the number of players; or the match a
// save hands over.
#include <utility>

#include "audio/sound_manager_script.hpp"
#include "board_services.hpp"
#include "game_script.hpp"
#include "match_save.hpp"
#include "match_settings.hpp"
#include "pawn_token.hpp"
#include "platform/scene/builtin_components.hpp"
#include "platform/scene/runtime.hpp"
#include "platform/scene/scene_object.hpp"

GameScript::GameScript() {
    for (const PawnSlot& p : pawnSlots()) static_cast<PawnSlot&>(pawns[p.index]) = p;
    for (const SideSlot& s : sideSlots()) static_cast<SideSlot&>(sides[static_cast<int>(s.side)]) = s;
}

void GameScript::bind(Binder& b) {
    std::vector<const char*> names;
    for (const SideEntry& s : sides) names.push_back(s.name);
    b.list("sides", names, [this](Binder& e, std::size_t i) {
        SideEntry& s = sides[i];
        e.object("frame", s.frame);
        e.object("diceRef", s.diceRef);
        e.object("screen", s.screen);
        e.object("diceRollPos", s.diceRollPos);
        e.objects("movementBlocks", s.movementBlocks);
    });
    names.clear();
    for (const PawnEntry& p : pawns) names.push_back(p.name);
    b.list("pawns", names, [this](Binder& e, std::size_t i) {
        PawnEntry& p = pawns[i];
        e.object("token", p.token);
        e.object("border", p.border);
        e.button("button", p.button);
    });
    b.object("diceRoll", diceRoll);
    b.button("DiceRollButton", DiceRollButton);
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
        LUDO_OP_WITH(GameScript, movePawn),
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
        runtime().log("saved match: not resumed, its paths do not fit this board");
        resume.reset();
    }
    if (!resume) {
        discardMatch(runtime());
        reportBoardEvent(runtime(), "Game_Started",
                         {{"Players", MatchSettings::of(runtime()).howManyPlayers}});
    }

    RollImageObjectRef->setActive(true);
    RollImageObjectRef->image->sprite = RollImageRollRef;
    DiceImageObjRef->setActive(false);

    // The tokens stand in their bases as the scene is built, shown or not. Each token keeps its
    // pawn's current square in this board's table.
    for (PawnEntry& p : pawns) {
        p.basePos = p.token->position();
        if (auto* token = p.token->getComponent<PawnTokenScript>()) token->square = &p.square;
    }
    for (PawnEntry& p : pawns) {
        p.border->setActive(false);
        setTapTarget(p, false);
    }
    for (SideEntry& s : sides) s.screen->setActive(false);

    for (SideEntry& s : sides) s.diceRef->setActive(s.side == Side::Red);
    setColliders();

    const int players = MatchSettings::of(runtime()).howManyPlayers;
    if (players < 2 || players > 4) return;
    playerTurn = Side::Red;
    for (Side side : sidesInPlay(players)) sideOf(side).diceRef->setActive(true);
    for (SideEntry& s : sides) s.frame->setActive(s.side == Side::Red);
    for (PawnEntry& p : pawns)
        if (!isInPlay(p.side, players)) p.token->setActive(false);
    if (players == 4) diceRoll->setPosition(sideOf(Side::Red).diceRollPos->position());
    if (resume) resumeMatch(*resume);
}

void GameScript::setColliders() {
    for (PawnEntry& p : pawns) p.box = p.token->trigger;
}

// Kept for the pawn chooser, which calls it before choosing: the trigger boxes stay as they are.
void GameScript::enableDisableCollider(bool /*val*/) {}
