#pragma once
#include "platform/scene/runtime.hpp"
#include "platform/services/services.hpp"

// The settings of the match the menu starts, written by the menu and read by the board. They
// belong to the session: they last across scene loads and are never stored (only the computer
// level's name is remembered between runs, by the menu).
struct MatchSettings {
    int howManyPlayers = 0;
    bool isAIActive = false;
    int AILevel = 5;  // easy 1, medium 5, hard 10
    float aiRollDiceWaitTime = 0.5f;
    float aiMovePlayerCoinWaitTime = 0.5f;

    static MatchSettings& of(Runtime& runtime) { return runtime.services().session<MatchSettings>(); }
};
