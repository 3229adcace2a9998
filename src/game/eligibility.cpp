// After each roll: which pawns of the side to move can use the value, passing the turn when none
// can, and the choice of pawn when it is not left to a person's tap.
#include <algorithm>
#include <array>

#include "game_script.hpp"
#include "match_settings.hpp"
#include "platform/scene/builtin_components.hpp"
#include "platform/scene/runtime.hpp"
#include "platform/scene/scene_object.hpp"

Routine GameScript::PlayersNotInitialized() {
    // The evaluation waits for a whole second that began with the exit confirmation closed.
    for (;;) {
        const bool wasOpen = exitOpen;
        co_await Wait(1.0);
        if (!wasOpen) break;
    }
    const std::optional<Side> side = playerTurn;
    if (!side) co_return;
    const std::span<PawnEntry, 4> own = pawnsOf(*side);
    const int c = static_cast<int>(sideOf(*side).movementBlocks.size());
    const int d = selectDiceNumAnimation;

    for (int i = 0; i < 4; ++i) {
        const bool may = mayMoveOnPath(own[i].steps, c, d);
        own[i].border->setActive(may);
        own[i].button->interactable = may;
        setTapTarget(own[i], false);
    }
    if (d == 6) {
        for (int i = 0; i < 4; ++i) {
            if (own[i].steps != 0) continue;
            own[i].border->setActive(true);
            own[i].button->interactable = true;
        }
    }

    bool anyShown = false;
    for (int i = 0; i < 4; ++i) anyShown = anyShown || own[i].border->activeSelf();
    if (!anyShown) {
        for (int i = 0; i < 4; ++i) own[i].button->interactable = false;
        if (std::optional<Side> next = nextSide(*side, MatchSettings::of(runtime()).howManyPlayers))
            playerTurn = *next;
        InitializeDice();
        co_return;
    }

    if (lastRolledPlayer != side) {
        // The highlights stay for a tap; nothing moves by itself.
        if (!aiRolling)
            for (int i = 0; i < 4; ++i)
                if (own[i].button->interactable) setTapTarget(own[i], true);
        co_return;
    }
    std::vector<SceneObject*> list;
    list.reserve(4);
    std::array<const PawnEntry*, 4> listed{};
    std::size_t listedCount = 0;
    for (int i = 0; i < 4; ++i) {
        if (!own[i].button->interactable) continue;
        list.push_back(own[i].token);
        listed[listedCount++] = &own[i];
        own[i].button->interactable = false;
    }
    if (list.size() == 1 || aiRolling) {
        startRoutine(movePlayer(std::move(list)));
    } else {
        // A person's choice between two or more pawns: only now do the highlights take taps.
        for (std::size_t k = 0; k < listedCount; ++k) setTapTarget(*listed[k], true);
    }
}

Routine GameScript::movePlayer(std::vector<SceneObject*> list) {
    // The list holds tokens of the side that rolled, in pawn order (built by the evaluation
    // above for the side to which the roll was offered).
    std::vector<SceneObject*> playerList = std::move(list);
    co_await Wait(MatchSettings::of(runtime()).aiMovePlayerCoinWaitTime);
    const std::optional<Side> side = lastRolledPlayer;
    if (!side) co_return;
    const std::span<PawnEntry, 4> own = pawnsOf(*side);
    enableDisableCollider(false);

    std::array<bool, 4> inBase{};
    std::vector<int> candidates;
    candidates.reserve(4);
    for (int i = 0; i < 4; ++i) {
        inBase[static_cast<std::size_t>(i)] = own[i].steps == 0;
        if (std::find(playerList.begin(), playerList.end(), own[i].token) != playerList.end())
            candidates.push_back(i);
    }
    if (candidates.empty()) co_return;
    const int pick = chooseComputerPawn(selectDiceNumAnimation, inBase, candidates,
                                        MatchSettings::of(runtime()).AILevel, runtime().random());
    movePawn(own[pick].index);
}
