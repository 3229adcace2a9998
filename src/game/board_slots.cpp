/*
 * Holds the fixed tables of pawns and sides. Each is built at its first call and lives until the
 * program ends, so references and pointers into them stay valid. GameScript copies the rows into
 * its own records when it is constructed.
 */
#include "board_slots.hpp"

const std::array<PawnSlot, 16>& pawnSlots() {
    // A row's last number is its position in the table, four times the side's value plus the
    // number before it: GREEN PLAYER III is 4 * 1 + 2 = 6.
    static const std::array<PawnSlot, 16> slots = {{
        {"redPlayerI", "RED PLAYER I", Side::Red, 0, 0},
        {"redPlayerII", "RED PLAYER II", Side::Red, 1, 1},
        {"redPlayerIII", "RED PLAYER III", Side::Red, 2, 2},
        {"redPlayerIV", "RED PLAYER IV", Side::Red, 3, 3},
        {"greenPlayerI", "GREEN PLAYER I", Side::Green, 0, 4},
        {"greenPlayerII", "GREEN PLAYER II", Side::Green, 1, 5},
        {"greenPlayerIII", "GREEN PLAYER III", Side::Green, 2, 6},
        {"greenPlayerIV", "GREEN PLAYER IV", Side::Green, 3, 7},
        {"bluePlayerI", "BLUE PLAYER I", Side::Blue, 0, 8},
        {"bluePlayerII", "BLUE PLAYER II", Side::Blue, 1, 9},
        {"bluePlayerIII", "BLUE PLAYER III", Side::Blue, 2, 10},
        {"bluePlayerIV", "BLUE PLAYER IV", Side::Blue, 3, 11},
        {"yellowPlayerI", "YELLOW PLAYER I", Side::Yellow, 0, 12},
        {"yellowPlayerII", "YELLOW PLAYER II", Side::Yellow, 1, 13},
        {"yellowPlayerIII", "YELLOW PLAYER III", Side::Yellow, 2, 14},
        {"yellowPlayerIV", "YELLOW PLAYER IV", Side::Yellow, 3, 15},
    }};
    return slots;
}

const std::array<SideSlot, 4>& sideSlots() {
    static const std::array<SideSlot, 4> slots = {{
        {Side::Red, "RED", "red"},
        {Side::Green, "GREEN", "green"},
        {Side::Blue, "BLUE", "blue"},
        {Side::Yellow, "YELLOW", "yellow"},
    }};
    return slots;
}

const PawnSlot* pawnNamed(const std::string& name) {
    // The whole name must match, case included; the result points into the table and is not the
    // caller's to free.
    for (const PawnSlot& p : pawnSlots())
        if (name == p.pawnName) return &p;
    return nullptr;
}
