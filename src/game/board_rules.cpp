/*
 * Answers the board's questions about turn order, legal steps, the computer's pawn and the winners
 * from the arguments alone, with no match state kept here. The lists from sidesInPlay are the
 * base: isInPlay, nextSide, comparedSides and decideWinners rely on them, so an unsupported number
 * of players gives them empty or negative answers. decideWinners looks the finished sides up in
 * the rule tables and just describes the result; the caller applies it.
 */
#include "board_rules.hpp"

#include <algorithm>

#include "platform/scene/random.hpp"

namespace {
constexpr int index(Side s) { return static_cast<int>(s); }

// Compares as a set: equal sizes, and each of `sides` found in the other list in whatever order.
// This holds as long as neither list names a side twice.
struct SideSet {
    std::vector<Side> sides;
    bool operator==(const std::vector<Side>& other) const {
        if (other.size() != sides.size()) return false;
        return std::all_of(sides.begin(), sides.end(),
                           [&](Side s) { return std::find(other.begin(), other.end(), s) != other.end(); });
    }
};

// The finished pairs of a four-player match: the order their tags are added and the log line.
struct PairRule {
    SideSet pair;
    std::vector<Side> order;
    const char* logLine;
};
// Has all six pairs that four sides can form, so two finished sides find exactly one rule. `order`
// is kept apart from `pair` because it can differ: green and blue are recorded blue first.
const std::vector<PairRule>& fourPlayerPairs() {
    using S = Side;
    static const std::vector<PairRule> rules = {
        {{{S::Red, S::Green}}, {S::Red, S::Green}, "RED & GREEN - ALREADY WON"},
        {{{S::Red, S::Blue}}, {S::Red, S::Blue}, "RED & BLUE - ALREADY WON"},
        {{{S::Red, S::Yellow}}, {S::Red, S::Yellow}, "YELLOW & RED - ALREADY WON"},
        {{{S::Green, S::Blue}}, {S::Blue, S::Green}, "GREEN & BLUE - ALREADY WON"},
        {{{S::Green, S::Yellow}}, {S::Yellow, S::Green}, "GREEN & YELLOW - ALREADY WON"},
        {{{S::Blue, S::Yellow}}, {S::Blue, S::Yellow}, "BLUE & YELLOW - ALREADY WON"},
    };
    return rules;
}

// The finished triples of a four-player match (the match ends) and the pairs of a three-player
// match (the match ends too): the order their tags are added.
struct OrderRule {
    SideSet sides;
    std::vector<Side> order;
};
// One rule for each side that can be left over as the last one.
const std::vector<OrderRule>& fourPlayerTriples() {
    using S = Side;
    static const std::vector<OrderRule> rules = {
        {{{S::Red, S::Green, S::Blue}}, {S::Red, S::Green, S::Blue}},
        {{{S::Red, S::Green, S::Yellow}}, {S::Red, S::Green, S::Yellow}},
        {{{S::Red, S::Blue, S::Yellow}}, {S::Red, S::Blue, S::Yellow}},
        {{{S::Green, S::Blue, S::Yellow}}, {S::Blue, S::Green, S::Yellow}},
    };
    return rules;
}
const std::vector<OrderRule>& threePlayerPairs() {
    using S = Side;
    static const std::vector<OrderRule> rules = {
        {{{S::Red, S::Blue}}, {S::Red, S::Blue}},
        {{{S::Red, S::Yellow}}, {S::Yellow, S::Red}},
        {{{S::Blue, S::Yellow}}, {S::Yellow, S::Blue}},
    };
    return rules;
}

const char* singleWinLine(Side s) {
    switch (s) {
        case Side::Red:
            return "Red Player WON";
        case Side::Green:
            return "Green Player WON";
        case Side::Blue:
            return "Blue Player WON";
        case Side::Yellow:
            return "Yellow Player WON";
    }
    return "";
}
}  // namespace

const char* tagOf(Side side) {
    switch (side) {
        case Side::Red:
            return "RED";
        case Side::Green:
            return "GREEN";
        case Side::Blue:
            return "BLUE";
        case Side::Yellow:
            return "YELLOW";
    }
    return "";
}

const char* turnTag(std::optional<Side> turn) { return turn ? tagOf(*turn) : "NONE"; }

// Exact match, case included: "RED" gives red, "red" gives nothing.
std::optional<Side> sideOfTag(std::string_view tag) {
    for (Side s : kAllSides)
        if (tag == tagOf(s)) return s;
    return std::nullopt;
}

namespace {
// Made before the game starts (nothing asks during static start-up), so that the hand-over,
// which asks several times a roll, finds them without a first-use check.
const std::vector<Side> kNoSides;
const std::vector<Side> kTwoSides = {Side::Red, Side::Green};
const std::vector<Side> kThreeSides = {Side::Red, Side::Blue, Side::Yellow};
const std::vector<Side> kFourSides = {Side::Red, Side::Blue, Side::Green, Side::Yellow};
}  // namespace

const std::vector<Side>& sidesInPlay(int players) {
    switch (players) {
        case 2:
            return kTwoSides;
        case 3:
            return kThreeSides;
        case 4:
            return kFourSides;
        default:
            return kNoSides;
    }
}

bool isInPlay(Side side, int players) {
    const auto& sides = sidesInPlay(players);
    return std::find(sides.begin(), sides.end(), side) != sides.end();
}

// Wraps round at the end: with four players yellow is followed by red. With three, green gives
// nothing, since it is not in that list.
std::optional<Side> nextSide(Side side, int players) {
    const auto& order = sidesInPlay(players);
    auto it = std::find(order.begin(), order.end(), side);
    if (it == order.end()) return std::nullopt;
    ++it;
    return it == order.end() ? order.front() : *it;
}

// A counter below 1 is not on the path yet, and s equal to c means home. With c = 10 and s = 6, a
// 4 lands exactly on home and is allowed; a 5 overshoots and is not.
bool mayMoveOnPath(int s, int c, int d) { return s >= 1 && s < c && c - s >= d; }

int chooseComputerPawn(int d, const std::array<bool, 4>& inBase, const std::vector<int>& candidates,
                       int aiLevel, RandomSource& random) {
    // The list must not be empty, as the draw indexes it directly.
    auto pick = [&random](const std::vector<int>& from) {
        return from[static_cast<std::size_t>(random.range(0, static_cast<int>(from.size())))];
    };
    if (d != 6) return pick(candidates);
    std::vector<int> base, onPath;
    for (int i = 0; i < 4; ++i) {
        if (inBase[static_cast<std::size_t>(i)])
            base.push_back(i);
        else if (std::find(candidates.begin(), candidates.end(), i) != candidates.end())
            onPath.push_back(i);
    }
    // The draw has 11 - aiLevel outcomes: at level 7 a pawn leaves the base one time in four, at
    // level 10 each time. With no pawn in base the draw is skipped, which shifts what a seeded
    // source gives later calls.
    if (!base.empty() && random.range(0, 10 - aiLevel + 1) == 0) return pick(base);
    return pick(onPath.empty() ? candidates : onPath);
}

std::vector<Side> comparedSides(Side mover, int players) {
    std::vector<Side> out;
    forEachComparedSide(mover, players, [&](Side s) { out.push_back(s); });
    return out;
}

WinOutcome decideWinners(const std::array<bool, 4>& finished, std::optional<Side> turn, int players) {
    WinOutcome out;
    std::vector<Side> done;
    for (Side s : sidesInPlay(players))
        if (finished[index(s)]) done.push_back(s);
    // Tells a side that finishes on its own turn from one that was done earlier: if red is done
    // and it is blue's turn, that one finished side changes nothing.
    const bool turnIsFinished = turn && std::find(done.begin(), done.end(), *turn) != done.end();

    if (players == 2) {
        // Red, then green, each ends the match by itself.
        out.record = done;
        out.matchEnds = !done.empty();
        return out;
    }
    if (players != 3 && players != 4) return out;

    // The match ends when one side is left unfinished.
    const std::size_t ending = players == 3 ? 2 : 3;
    if (done.size() == 1 && turnIsFinished) {
        out.record = done;
        out.logLine = singleWinLine(done.front());
        out.nextTurn = nextSide(done.front(), players);
    } else if (done.size() == ending) {
        const auto& rules = players == 3 ? threePlayerPairs() : fourPlayerTriples();
        for (const OrderRule& r : rules)
            if (r.sides == done) out.record = r.order;
        out.matchEnds = true;
        if (players == 3) out.logLine = "GAME ENDED";
    } else if (players == 4 && done.size() == 2 && turnIsFinished) {
        for (const PairRule& r : fourPlayerPairs())
            if (r.pair == done) {
                out.record = r.order;
                out.logLine = r.logLine;
            }
        // The first side after the current one that has not finished.
        Side next = *turn;
        // Ends because two of the four sides are unfinished, and nextSide has a value because the
        // current side is in play. With red and blue done on red's turn, blue is skipped and green
        // is next.
        do {
            next = *nextSide(next, players);
        } while (std::find(done.begin(), done.end(), next) != done.end());
        out.nextTurn = next;
    }
    return out;
}
