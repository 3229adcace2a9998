// The match kept across the phone killing the game: saved at every hand-over, resumed at the
// board's start when the menu's continue button handed it a save.
#include "audio/sound_manager_script.hpp"
#include "game_script.hpp"
#include "match_save.hpp"
#include "match_settings.hpp"
#include "pawn_token.hpp"
#include "platform/scene/builtin_components.hpp"
#include "platform/scene/runtime.hpp"
#include "platform/scene/scene_object.hpp"

std::array<int, 4> GameScript::pathLengths() const {
    std::array<int, 4> lengths{};
    for (const SideEntry& s : sides)
        lengths[static_cast<int>(s.side)] = static_cast<int>(s.movementBlocks.size());
    return lengths;
}

void GameScript::saveMatch() {
    // Only a match in progress: after its end nothing is offered again.
    const std::optional<Side> turn = playerTurn;
    const MatchSettings& settings = MatchSettings::of(runtime());
    if (!turn || !isInPlay(*turn, settings.howManyPlayers)) return;
    SavedMatch& m = saved_;
    m.players = settings.howManyPlayers;
    m.againstComputer = settings.isAIActive;
    m.aiLevel = settings.AILevel;
    m.pathLengths = pathLengths();
    // Sides and the mover as the save names them: by colour tag and pawn name, "none" for none.
    m.playerTurn = tagOf(*turn);
    m.lastRolledPlayer = lastRolledPlayer ? tagOf(*lastRolledPlayer) : "none";
    m.currentPlayer = currentPlayer;
    m.currentPlayerName =
        currentPlayerName ? pawns[static_cast<std::size_t>(*currentPlayerName)].pawnName : "none";
    m.dice = selectDiceNumAnimation;
    for (const PawnEntry& p : pawns) {
        m.steps[static_cast<std::size_t>(p.index)] = p.steps;
        m.squares[static_cast<std::size_t>(p.index)] = p.square;
    }
    for (const SideEntry& s : sides) {
        m.inHouse[static_cast<int>(s.side)] = s.totalInHouse;
        m.finishedShown[static_cast<int>(s.side)] = s.screen->activeSelf();
    }
    m.winners.clear();
    for (Side s : winnersList) m.winners.push_back(tagOf(s));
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
    for (PawnEntry& p : pawns) {
        const std::vector<SceneObject*>& path = sideOf(p.side).movementBlocks;
        const int s = m.steps[static_cast<std::size_t>(p.index)];
        p.steps = s;
        p.token->setPosition(s == 0 ? p.basePos : path[static_cast<std::size_t>(s - 1)]->position());
        if (auto* token = p.token->getComponent<PawnTokenScript>()) token->restingOnResume = s != 0;
        // A finished pawn's button stays disabled, as its finishing move left it.
        p.button->enabled = s != static_cast<int>(path.size());
    }
    for (SideEntry& s : sides) {
        s.totalInHouse = m.inHouse[static_cast<int>(s.side)];
        s.screen->setActive(m.finishedShown[static_cast<int>(s.side)]);
    }
    // The save's texts were checked when it was read: a side in play, a side or "none", a pawn
    // name or "none".
    playerTurn = sideOfTag(m.playerTurn);
    lastRolledPlayer = sideOfTag(m.lastRolledPlayer);
    currentPlayer = m.currentPlayer;
    const PawnSlot* mover = pawnNamed(m.currentPlayerName);
    currentPlayerName = mover ? std::optional<int>(mover->index) : std::nullopt;
    selectDiceNumAnimation = m.dice;
    winnersList.clear();
    for (const std::string& tag : m.winners)
        if (std::optional<Side> s = sideOfTag(tag)) winnersList.push_back(*s);
    rolled = m.rolled;

    randomNo->engine().restoreState(m.die);
    randomNo->scripted()->assign(m.scriptedDice.begin(), m.scriptedDice.end());
    runtime().random().engine().restoreState(m.random);
    runtime().random().seedEngine().restoreState(m.seeds);

    // As the hand-over found the board: the die in the corner of the side to roll, nobody's
    // roll until the hand-over offers it.
    DiceRollButton->interactable = false;
    const Side turn = *playerTurn;
    diceRoll->setPosition(sideOf(turn).diceRollPos->position());
    for (SideEntry& s : sides) s.frame->setActive(s.side == turn);
    // The die shows the last roll until the hand-over offers the next.
    if (m.dice >= 1 && static_cast<std::size_t>(m.dice) <= DiceImagesList.size()) {
        RollImageObjectRef->setActive(false);
        diceImageRef->sprite = DiceImagesList[static_cast<std::size_t>(m.dice - 1)];
        DiceImageObjRef->setActive(true);
    }
    startRoutine(resumeAtHandOver(m.squares));
}

Routine GameScript::resumeAtHandOver(std::array<std::string, 16> squares) {
    // The tokens reset their pawns' current squares when they start, after the board: the
    // saved ones are put back once every object of the scene has started.
    co_await Wait(0);
    for (PawnEntry& p : pawns) p.square = squares[static_cast<std::size_t>(p.index)];
    InitializeDice();
}
