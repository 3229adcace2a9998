// The match kept across the phone killing the game: saved at every hand-over, resumed at the
// board's start when the menu's continue button handed it a save.
#include "audio/sound_manager_script.hpp"
#include "board_slots.hpp"
#include "game_script.hpp"
#include "match_save.hpp"
#include "match_settings.hpp"
#include "pawn_token.hpp"
#include "platform/scene/builtin_components.hpp"
#include "platform/scene/runtime.hpp"
#include "platform/scene/scene_object.hpp"

std::array<int, 4> GameScript::pathLengths() const {
    std::array<int, 4> lengths{};
    for (const SideSlot& s : sideSlots())
        lengths[static_cast<int>(s.side)] = static_cast<int>((this->*s.path).size());
    return lengths;
}

void GameScript::saveMatch() {
    // Only a match in progress: after its end nothing is offered again.
    const std::optional<Side> turn = sideOfTag(playerTurn);
    const MatchSettings& settings = MatchSettings::of(runtime());
    if (!turn || !isInPlay(*turn, settings.howManyPlayers)) return;
    SavedMatch& m = saved_;
    m.players = settings.howManyPlayers;
    m.againstComputer = settings.isAIActive;
    m.aiLevel = settings.AILevel;
    m.pathLengths = pathLengths();
    m.playerTurn = playerTurn;
    m.lastRolledPlayer = lastRolledPlayer;
    m.currentPlayer = currentPlayer;
    m.currentPlayerName = currentPlayerName;
    m.dice = selectDiceNumAnimation;
    for (std::size_t i = 0; i < pawnSlots().size(); ++i) {
        const PawnSlot& p = pawnSlots()[i];
        m.steps[i] = this->*p.steps;
        m.squares[i] = *p.currentSquare;
    }
    for (const SideSlot& s : sideSlots()) {
        m.inHouse[static_cast<int>(s.side)] = this->*s.inHouse;
        m.finishedShown[static_cast<int>(s.side)] = (this->*s.finishedScreen)->activeSelf();
    }
    m.winners = winnersList;
    m.rolled = rolled;
    m.die = randomNo->engine().saveState();
    m.scriptedDice.assign(randomNo->scripted()->begin(), randomNo->scripted()->end());
    m.random = runtime().random().engine().saveState();
    m.seeds = runtime().random().seedEngine().saveState();
    m.savedAt = runtime().now();
    keepMatch(runtime(), m, saveText_);
}

void GameScript::resumeMatch(const SavedMatch& m) {
    resumed_ = true;
    for (std::size_t i = 0; i < pawnSlots().size(); ++i) {
        const PawnSlot& p = pawnSlots()[i];
        const std::vector<SceneObject*>& path = this->*slotOf(p.side).path;
        const int s = m.steps[i];
        this->*p.steps = s;
        (this->*p.token)->setPosition(s == 0 ? this->*p.basePos : path[s - 1]->position());
        if (auto* token = (this->*p.token)->getComponent<PawnTokenScript>()) token->restingOnResume = s != 0;
        // A finished pawn's button stays disabled, as its finishing move left it.
        (this->*p.button)->enabled = s != static_cast<int>(path.size());
    }
    for (const SideSlot& s : sideSlots()) {
        this->*s.inHouse = m.inHouse[static_cast<int>(s.side)];
        (this->*s.finishedScreen)->SetActive(m.finishedShown[static_cast<int>(s.side)]);
    }
    playerTurn = m.playerTurn;
    lastRolledPlayer = m.lastRolledPlayer;
    currentPlayer = m.currentPlayer;
    currentPlayerName = m.currentPlayerName;
    selectDiceNumAnimation = m.dice;
    winnersList = m.winners;
    rolled = m.rolled;

    randomNo->engine().restoreState(m.die);
    randomNo->scripted()->assign(m.scriptedDice.begin(), m.scriptedDice.end());
    runtime().random().engine().restoreState(m.random);
    runtime().random().seedEngine().restoreState(m.seeds);

    // As the hand-over found the board: the die in the corner of the side to roll, nobody's
    // roll until the hand-over offers it.
    DiceRollButton->interactable = false;
    const Side turn = *sideOfTag(playerTurn);
    diceRoll->setPosition((this->*slotOf(turn).diceCorner)->position());
    for (const SideSlot& s : sideSlots()) (this->*s.frame)->SetActive(s.side == turn);
    // The die shows the last roll until the hand-over offers the next.
    if (m.dice >= 1 && static_cast<std::size_t>(m.dice) <= DiceImagesList.size()) {
        RollImageObjectRef->SetActive(false);
        diceImageRef->sprite = DiceImagesList[static_cast<std::size_t>(m.dice - 1)];
        DiceImageObjRef->SetActive(true);
    }
    startRoutine(resumeAtHandOver(m.squares));
}

Routine GameScript::resumeAtHandOver(std::array<std::string, 16> squares) {
    // The tokens reset their current-square records when they start, after the board: the
    // saved ones are put back once every object of the scene has started.
    co_await Wait(0);
    for (std::size_t i = 0; i < pawnSlots().size(); ++i) *pawnSlots()[i].currentSquare = squares[i];
    InitializeDice();
}
