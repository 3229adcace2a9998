/*
 * Builds two fixed tables that let code written once serve all pawns and sides. A row joins the
 * scene names to pointers to GameScript members, so a caller holding a board reaches a field as
 * board.*slot.member. The row order carries meaning: sides follow the Side enumeration and pawns
 * come in fours, which slotOf() and pawnsOf() turn into plain index arithmetic. The tables are
 * made on first use and last until the program ends, so pointers to their rows may be kept.
 */
#include "board_slots.hpp"

#include "pawn_token.hpp"

namespace {
using G = GameScript;
}

// Makes a whole row from one stem, so a pawn's names and members cannot drift apart. For
// redPlayerI it yields "redPlayerI_Border", redPlayerI_Steps, redPlayerIB and the handler
// redPlayerI_UI. The stem is passed twice because the button fields begin with a capital. The
// values are positional and must follow the order of PawnSlot's fields.
#define LUDO_PAWN(name, stem, ButtonStem, side, numeral, Script)                                             \
    PawnSlot {                                                                                               \
        name, #stem, #stem "_Border", #ButtonStem "_Button", side, numeral, &G::stem, &G::stem##_Border,     \
            &G::ButtonStem##_Button, &G::stem##_Pos, &G::stem##_Steps, &G::stem##B, &Script::stem##_ColName, \
            &G::stem##_UI, #stem "_UI"                                                                       \
    }

const std::array<PawnSlot, 16>& pawnSlots() {
    static const std::array<PawnSlot, 16> slots = {
        LUDO_PAWN("RED PLAYER I", redPlayerI, RedPlayerI, Side::Red, 0, RedPlayerI_Script),
        LUDO_PAWN("RED PLAYER II", redPlayerII, RedPlayerII, Side::Red, 1, RedPlayerII_Script),
        LUDO_PAWN("RED PLAYER III", redPlayerIII, RedPlayerIII, Side::Red, 2, RedPlayerIII_Script),
        LUDO_PAWN("RED PLAYER IV", redPlayerIV, RedPlayerIV, Side::Red, 3, RedPlayerIV_Script),
        LUDO_PAWN("GREEN PLAYER I", greenPlayerI, GreenPlayerI, Side::Green, 0, GreenPlayerI_Script),
        LUDO_PAWN("GREEN PLAYER II", greenPlayerII, GreenPlayerII, Side::Green, 1, GreenPlayerII_Script),
        LUDO_PAWN("GREEN PLAYER III", greenPlayerIII, GreenPlayerIII, Side::Green, 2, GreenPlayerIII_Script),
        LUDO_PAWN("GREEN PLAYER IV", greenPlayerIV, GreenPlayerIV, Side::Green, 3, GreenPlayerIV_Script),
        LUDO_PAWN("BLUE PLAYER I", bluePlayerI, BluePlayerI, Side::Blue, 0, BluePlayerI_Script),
        LUDO_PAWN("BLUE PLAYER II", bluePlayerII, BluePlayerII, Side::Blue, 1, BluePlayerII_Script),
        LUDO_PAWN("BLUE PLAYER III", bluePlayerIII, BluePlayerIII, Side::Blue, 2, BluePlayerIII_Script),
        LUDO_PAWN("BLUE PLAYER IV", bluePlayerIV, BluePlayerIV, Side::Blue, 3, BluePlayerIV_Script),
        LUDO_PAWN("YELLOW PLAYER I", yellowPlayerI, YellowPlayerI, Side::Yellow, 0, YellowPlayerI_Script),
        LUDO_PAWN("YELLOW PLAYER II", yellowPlayerII, YellowPlayerII, Side::Yellow, 1, YellowPlayerII_Script),
        LUDO_PAWN("YELLOW PLAYER III", yellowPlayerIII, YellowPlayerIII, Side::Yellow, 2,
                  YellowPlayerIII_Script),
        LUDO_PAWN("YELLOW PLAYER IV", yellowPlayerIV, YellowPlayerIV, Side::Yellow, 3, YellowPlayerIV_Script),
    };
    return slots;
}
#undef LUDO_PAWN

// Written out by hand, again in the order of SideSlot's fields. A row's position must equal its
// side's enumeration value, as slotOf() indexes without checking the side member.
const std::array<SideSlot, 4>& sideSlots() {
    static const std::array<SideSlot, 4> slots = {{
        {Side::Red, "RED", &G::totalRedInHouse, &G::frameRed, &G::diceRedRef, &G::redScreen,
         &G::redDiceRollPos, &G::redMovementBlocks, "redMovementBlocks"},
        {Side::Green, "GREEN", &G::totalGreenInHouse, &G::frameGreen, &G::diceGreenRef, &G::greenScreen,
         &G::greenDiceRollPos, &G::greenMovementBlocks, "greenMovementBlocks"},
        {Side::Blue, "BLUE", &G::totalBlueInHouse, &G::frameBlue, &G::diceBlueRef, &G::blueScreen,
         &G::blueDiceRollPos, &G::blueMovementBlocks, "blueMovementBlocks"},
        {Side::Yellow, "YELLOW", &G::totalYellowInHouse, &G::frameYellow, &G::diceYellowRef, &G::yellowScreen,
         &G::yellowDiceRollPos, &G::yellowMovementBlocks, "yellowMovementBlocks"},
    }};
    return slots;
}

// Points at the first of four neighbouring rows: blue is 2, so it starts at row 8, "BLUE PLAYER
// I", and indexes 0 to 3 are valid from there.
const PawnSlot* pawnsOf(Side side) { return &pawnSlots()[static_cast<int>(side) * 4]; }

const PawnSlot* pawnNamed(const std::string& name) {
    // An exact comparison, capitals and spaces included, so callers have to be ready for null when
    // the name may belong to something else.
    for (const PawnSlot& p : pawnSlots())
        if (name == p.pawnName) return &p;
    return nullptr;
}
