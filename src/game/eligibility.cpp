// After each roll: which pawns of the side to move can use the value, passing the turn when none
// can, and the choice of pawn when it is not left to a person's tap.
#include <algorithm>
#include <array>

#include "board_slots.hpp"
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
    const std::optional<Side> side = sideOfTag(playerTurn);
    if (!side) co_return;
    const PawnSlot* pawns = pawnsOf(*side);
    const int c = static_cast<int>((this->*slotOf(*side).path).size());
    const int d = selectDiceNumAnimation;

    for (int i = 0; i < 4; ++i) {
        const bool may = mayMoveOnPath(this->*pawns[i].steps, c, d);
        (this->*pawns[i].border)->SetActive(may);
        (this->*pawns[i].button)->interactable = may;
        setTapTarget(pawns[i], false);
    }
    if (d == 6) {
        for (int i = 0; i < 4; ++i) {
            if (this->*pawns[i].steps != 0) continue;
            (this->*pawns[i].border)->SetActive(true);
            (this->*pawns[i].button)->interactable = true;
        }
    }

    bool anyShown = false;
    for (int i = 0; i < 4; ++i) anyShown = anyShown || (this->*pawns[i].border)->activeSelf();
    if (!anyShown) {
        for (int i = 0; i < 4; ++i) (this->*pawns[i].button)->interactable = false;
        if (std::optional<Side> next = nextSide(*side, MatchSettings::of(runtime()).howManyPlayers))
            playerTurn = tagOf(*next);
        InitializeDice();
        co_return;
    }

    if (lastRolledPlayer != tagOf(*side)) {
        // The highlights stay for a tap; nothing moves by itself.
        if (!aiRolling)
            for (int i = 0; i < 4; ++i)
                if ((this->*pawns[i].button)->interactable) setTapTarget(pawns[i], true);
        co_return;
    }
    std::vector<SceneObject*> list;
    list.reserve(4);
    std::array<const PawnSlot*, 4> listed{};
    std::size_t listedCount = 0;
    for (int i = 0; i < 4; ++i) {
        if (!(this->*pawns[i].button)->interactable) continue;
        list.push_back(this->*pawns[i].token);
        listed[listedCount++] = &pawns[i];
        (this->*pawns[i].button)->interactable = false;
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
    const std::optional<Side> side = sideOfTag(lastRolledPlayer);
    if (!side) co_return;
    const PawnSlot* pawns = pawnsOf(*side);
    enableDisableCollider(false);

    std::array<bool, 4> inBase{};
    std::vector<int> candidates;
    candidates.reserve(4);
    for (int i = 0; i < 4; ++i) {
        inBase[static_cast<std::size_t>(i)] = this->*pawns[i].steps == 0;
        if (std::find(playerList.begin(), playerList.end(), this->*pawns[i].token) != playerList.end())
            candidates.push_back(i);
    }
    if (candidates.empty()) co_return;
    const int pick = chooseComputerPawn(selectDiceNumAnimation, inBase, candidates,
                                        MatchSettings::of(runtime()).AILevel, runtime().random());
    (this->*pawns[pick].moveHandler)();
}
