// The board's fields of the headless run's state record.
#include <nlohmann/json.hpp>

#include "board_slots.hpp"
#include "game_script.hpp"
#include "platform/scene/builtin_components.hpp"
#include "platform/scene/scene_object.hpp"

// Copies the match's current values into the JSON record without changing the board. Step counters
// and in-house counts are grouped under each side's tag, reached through the slot tables' member
// pointers, while the highlights form one flat list of pawn names.
void GameScript::writeState(nlohmann::ordered_json& state) const {
    state["playerTurn"] = playerTurn;
    // Reads 0 while a roll is on offer, because InitializeDiceDelay clears it and DiceRoll sets
    // it.
    state["dice"] = selectDiceNumAnimation;
    nlohmann::ordered_json steps = nlohmann::ordered_json::object();
    nlohmann::ordered_json inHouse = nlohmann::ordered_json::object();
    for (const SideSlot& s : sideSlots()) {
        nlohmann::ordered_json four = nlohmann::ordered_json::array();
        const PawnSlot* pawns = pawnsOf(s.side);
        for (int i = 0; i < 4; ++i) four.push_back(this->*pawns[i].steps);
        steps[s.tag] = four;
        inHouse[s.tag] = this->*s.inHouse;
    }
    state["steps"] = steps;
    state["inHouse"] = inHouse;
    state["winners"] = winnersList;
    nlohmann::ordered_json highlighted = nlohmann::ordered_json::array();
    for (const PawnSlot& p : pawnSlots())
        if ((this->*p.border)->activeInHierarchy()) highlighted.push_back(p.pawnName);
    state["highlighted"] = highlighted;
    state["rollable"] = DiceRollButton->interactable;
    state["exitOpen"] = exitOpen;
    state["panel"] = gameCompletedScreen->activeInHierarchy();
    // Counts in face order: two sixes and a one give [1,0,0,0,0,2].
    state["rolled"] = rolled;
}
