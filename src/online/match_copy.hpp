#pragma once
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/board_rules.hpp"
#include "platform/host/game_session.hpp"
#include "platform/scene/host.hpp"

// One copy of a room's match: the game's real session, headless and quiet, started the same way
// in every copy (the friends' match for the room's number of sides, from the menu) and moved
// only by the room's ordered taps, each in its frame. The server and every client run one; the
// same seed, die values and taps give the same board in every copy.
class MatchCopy {
public:
    MatchCopy(const std::string& assetDir, std::uint64_t seed, int sides, std::shared_ptr<DieSource> die);
    ~MatchCopy();

    // Loads the menu and opens the match on the board; false with the reason if it cannot.
    bool start(std::string& error);

    std::uint64_t frame() const { return session_->stepper().frame(); }
    // Brings the clock to `frame` (never back).
    void runTo(std::uint64_t frame);
    // Runs on while anything is due, until the match waits for a tap, at most `limit` frames on;
    // returns the frame it stopped in.
    std::uint64_t runUntilIdle(std::uint64_t limit);
    // A tap by name in the current frame, as the headless run's `tap`; false when nothing took it.
    bool tap(const std::string& name) { return session_->runtime().tapByName(name); }

    // Whether `seat` may make the tap `name` now: the roll button in its turn while it takes a
    // tap, or one of its own highlighted pawns. Otherwise false with the reason.
    bool mayTap(int seat, const std::string& name, std::string& reason) const;
    // The seat whose turn it is, or -1 once the match has ended.
    int seatToAct() const;
    Side sideOf(int seat) const { return sidesInPlay(sides_)[static_cast<std::size_t>(seat)]; }
    int sides() const { return sides_; }
    // The board as the state record has it; the SHA-256 of all of it but the device's own sound
    // switch, as 64 hex digits.
    nlohmann::ordered_json board() const;
    std::string digest() const;
    // Whether the roll button takes a tap: the turn has just been handed over.
    bool rollable() const;
    // Whether the match has ended (the end-of-game panel is shown).
    bool ended() const;
    Runtime& runtime() { return session_->runtime(); }

private:
    QuietHost host_;
    int sides_;
    std::unique_ptr<GameSession> session_;
};
