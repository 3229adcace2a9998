#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The rules of the board as plain functions of plain values, so they can be checked as tables.

// The four sides, in the order the board record lists them (red, green, blue, yellow). The turn
// order is a different one and is given by sidesInPlay().
enum class Side { Red, Green, Blue, Yellow };
constexpr std::array<Side, 4> kAllSides = {Side::Red, Side::Green, Side::Blue, Side::Yellow};

// "RED", "GREEN", "BLUE", "YELLOW".
const char* tagOf(Side side);
// The side a colour tag names; nothing for "NONE", "none" or any other text.
std::optional<Side> sideOfTag(std::string_view tag);
// The tag of a turn as the state record writes it: "NONE" once the match has ended.
const char* turnTag(std::optional<Side> turn);

// The sides in play for a number of players, in turn order: 2 players red, green; 3 players red,
// blue, yellow; 4 players red, blue, green, yellow. Empty for any other number.
const std::vector<Side>& sidesInPlay(int players);
bool isInPlay(Side side, int players);
// The side after `side` in the turn order; nothing for a side not in play.
std::optional<Side> nextSide(Side side, int players);

// Whether a pawn on the path (step counter s, colour path of c squares) can use die value d:
// on the path, not finished, and the move ends at the latest on the home square.
bool mayMoveOnPath(int s, int c, int d);

class RandomSource;

// The computer's choice of pawn (also a person's lone candidate): `candidates` are the pawn
// indices 0..3 of the side that may move, in pawn order; `inBase` marks the side's pawns in their
// base. On a 6 with a pawn in base, a pawn leaves the base when a draw from 0 to 10 - aiLevel
// comes up 0 (always at level 10); otherwise a pawn on the path among the candidates is taken, or
// any candidate when none is on the path. Every draw comes from `random`. Returns a pawn index.
int chooseComputerPawn(int d, const std::array<bool, 4>& inBase, const std::vector<int>& candidates,
                       int aiLevel, RandomSource& random);

// The opposing sides whose pawns a mover of `mover` is compared with in the capture step: the
// other sides in play, or none when the mover's side is not in play.
std::vector<Side> comparedSides(Side mover, int players);
// The same sides, each handed to `visit` in turn without making their list (the capture step
// runs at every hand-over).
template <class Visit>
void forEachComparedSide(Side mover, int players, Visit visit) {
    if (!isInPlay(mover, players)) return;
    for (Side s : sidesInPlay(players))
        if (s != mover) visit(s);
}

// What win detection decides for a hand-over, from which sides are finished (all four pawns
// home), the side whose turn it is and the number of players. Applying it is the board's job.
struct WinOutcome {
    // Sides to record as finished, in the order their tags are added.
    std::vector<Side> record;
    // Developer log line written after recording; empty for none.
    std::string logLine;
    // Whether the match ends here (the end-of-game routine starts, the turn becomes nobody's).
    bool matchEnds = false;
    // The new turn when it changes without the match ending.
    std::optional<Side> nextTurn;
};
// `finished` is indexed by Side. With two players each finished side ends the match on its own
// (see the board's win detection for how those are applied one by one).
WinOutcome decideWinners(const std::array<bool, 4>& finished, std::optional<Side> playerTurn, int players);
