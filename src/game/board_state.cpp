// The board's fields of the headless run's state record.
#include <nlohmann/json.hpp>

#include "game_script.hpp"
#include "platform/scene/builtin_components.hpp"
#include "platform/scene/scene_object.hpp"

// Copies the live match into the record without changing it. ordered_json keeps keys in insertion
// order, so the order of these assignments is the order of the output.
void GameScript::writeState(nlohmann::ordered_json& state) const {
    state["playerTurn"] = turnTag(playerTurn);
    // Reads 0 once a hand-over has cleared the last roll, until the next draw.
    state["dice"] = selectDiceNumAnimation;
    nlohmann::ordered_json steps = nlohmann::ordered_json::object();
    nlohmann::ordered_json inHouse = nlohmann::ordered_json::object();
    for (const SideEntry& s : sides) {
        nlohmann::ordered_json four = nlohmann::ordered_json::array();
        for (const PawnEntry& p : pawnsOf(s.side)) four.push_back(p.steps);
        steps[s.tag] = four;
        inHouse[s.tag] = s.totalInHouse;
    }
    state["steps"] = steps;
    state["inHouse"] = inHouse;
    nlohmann::ordered_json winners = nlohmann::ordered_json::array();
    for (Side s : winnersList) winners.push_back(tagOf(s));
    state["winners"] = winners;
    nlohmann::ordered_json highlighted = nlohmann::ordered_json::array();
    for (const PawnEntry& p : pawns)
        if (p.border->activeInHierarchy()) highlighted.push_back(p.pawnName);
    state["highlighted"] = highlighted;
    state["rollable"] = DiceRollButton->interactable;
    state["exitOpen"] = exitOpen;
    state["panel"] = gameCompletedScreen->activeInHierarchy();
    // Entry 0 counts the ones, entry 5 the sixes.
    state["rolled"] = rolled;
}
