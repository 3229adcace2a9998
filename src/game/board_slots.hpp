#pragma once
#include <array>
#include <string>
#include <vector>

#include "board_rules.hpp"
#include "game_script.hpp"

class Button;
class SceneObject;
class TriggerBox;

// One pawn's members of the board record and of the other classes, bound by name once so that
// every procedure over pawns is written once.
struct PawnSlot {
    const char* pawnName;     // "RED PLAYER I"
    const char* fieldStem;    // "redPlayerI": the token's field; the other fields add to it
    const char* borderField;  // "redPlayerI_Border"
    const char* buttonField;  // "RedPlayerI_Button"
    Side side;
    int numeral;  // 0 for I ... 3 for IV
    SceneObject* GameScript::*token;
    SceneObject* GameScript::*border;
    Button* GameScript::*button;
    Vec3 GameScript::*basePos;
    int GameScript::*steps;
    TriggerBox* GameScript::*triggerBox;
    std::string* currentSquare;  // the pawn class's current-square record
    void (GameScript::*moveHandler)();
    const char* moveHandlerName;  // "redPlayerI_UI"
};

// One side's members of the board record.
struct SideSlot {
    Side side;
    const char* tag;  // "RED"
    int GameScript::*inHouse;
    SceneObject* GameScript::*frame;
    SceneObject* GameScript::*diceMarker;
    SceneObject* GameScript::*finishedScreen;
    SceneObject* GameScript::*diceCorner;
    std::vector<SceneObject*> GameScript::*path;
    const char* pathField;  // "redMovementBlocks"
};

// The sixteen pawns in pawn order: red I to IV, green I to IV, blue I to IV, yellow I to IV.
const std::array<PawnSlot, 16>& pawnSlots();
// The four sides in record order (red, green, blue, yellow), indexed by Side.
const std::array<SideSlot, 4>& sideSlots();

inline const SideSlot& slotOf(Side side) { return sideSlots()[static_cast<int>(side)]; }
// The side's four pawns, I to IV.
const PawnSlot* pawnsOf(Side side);
// The pawn of a pawn name ("RED PLAYER I"); null for any other text.
const PawnSlot* pawnNamed(const std::string& name);
