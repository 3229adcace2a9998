#pragma once
#include <array>
#include <string>

#include "board_rules.hpp"

// The names of the board's sixteen pawns and four sides, fixed for every match. Each match keeps
// its own pawn and side tables (GameScript::pawns, GameScript::sides), whose entries carry these
// names.

// A pawn's names.
struct PawnSlot {
    const char* name;      // "redPlayerI": its record in the scene file, and its token's id
    const char* pawnName;  // "RED PLAYER I": its highlight border, as taps and the log name it
    Side side;
    int numeral;  // 0 for I ... 3 for IV
    int index;    // 0 .. 15 in pawn order
};

// A side's names.
struct SideSlot {
    Side side;
    const char* tag;   // "RED"
    const char* name;  // "red": its record in the scene file
};

// The sixteen pawns in pawn order: red I to IV, green I to IV, blue I to IV, yellow I to IV.
const std::array<PawnSlot, 16>& pawnSlots();
// The four sides in record order (red, green, blue, yellow), indexed by Side.
const std::array<SideSlot, 4>& sideSlots();

inline const SideSlot& slotOf(Side side) { return sideSlots()[static_cast<int>(side)]; }
// The index of a side's pawn (numeral 0 .. 3) in pawn order.
constexpr int pawnIndex(Side side, int numeral) { return static_cast<int>(side) * 4 + numeral; }
// The pawn of a pawn name ("RED PLAYER I"); null for any other text.
const PawnSlot* pawnNamed(const std::string& name);
