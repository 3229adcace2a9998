#pragma once
#include <array>
#include <cstdint>
#include <limits>
#include <memory>

#include "platform/host/game_hooks.hpp"

class Button;
class GameScript;

// Stands in for every person in a headless --autoplay run: whenever a person could act, it taps
// for them after the pause a computer side takes. On the board: the roll button on a person's
// turn, one of the highlighted pawns (drawn with the runtime's seeded random source) when the
// person must choose, yes on the end-of-game panel (so matches follow one another), and the close
// button of an interstitial advertisement.
class GameAutoplayer : public Autoplayer {
public:
    void afterFrame(Runtime& runtime) override;
    double nextDue(const Runtime& runtime) const override;

private:
    // What a person could do, by kind: which button that means is settled when it is tapped.
    enum class Action { None, CloseAd, PlayAgain, Roll, Pawn };
    struct Want {
        Action action = Action::None;
        double pause = 0;
    };
    bool wanted(GameScript& board, Want& want) const;
    static void act(Runtime& runtime, GameScript& board, const Want& want);

    GameScript* board_ = nullptr;
    // The tap targets of the board's sixteen pawns (their highlight borders' buttons), in pawn
    // order, found with the board: looked at whenever game code ran.
    std::array<const Button*, 16> pawnTaps_{};
    // Where each of them keeps whether it is interactable (a bool that never goes away while
    // the board does; a pawn without a tap target points at `never_`). Looked at after nearly
    // every frame, and nearly always all false: sixteen plain loads.
    std::array<const bool*, 16> pawnTapsInteractable_{};
    static constexpr bool never_ = false;
    std::uint64_t boardFoundAt_ = 0;  // objectsVersion() + 1 when board_ was found; 0: never
    // What a person could do, as of eventCount() + 1 == wantSeenAt_.
    Want want_;
    bool hasWant_ = false;
    std::uint64_t wantSeenAt_ = 0;
    // The action waiting for its pause, and since when it has been possible.
    Action pending_ = Action::None;
    double since_ = 0;
    double pause_ = 0;
};

std::unique_ptr<Autoplayer> makeGameAutoplayer();
