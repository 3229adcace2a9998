#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "online/match_copy.hpp"
#include "online/protocol.hpp"
#include "online/room_die.hpp"
#include "platform/scene/random.hpp"

// A room on the server: its seats and their tokens, its die, and its own copy of the match. It
// orders the seats' taps, each with the frame every copy applies it in, refuses a tap that is
// not the tapping seat's to make, plays the computer's seats, and writes what every client is
// to hear, in order (rolls, inputs, the board's digest at each hand-over, the settled frame, the
// die's seed once the match has ended). It knows nothing of connections: the server feeds it
// and sends what it wrote.
class Room {
public:
    struct Settings {
        std::string code;
        int sides = 2;
        int people = 2;
        std::string level = "medium";
        std::uint64_t matchSeed = 1;  // the copies' own seed: animations, the computer's choices
        std::string assetDir;
    };
    Room(Settings settings, online::CommittedDie die);

    // Opens the match on the board; false with the reason if it cannot.
    bool start(std::string& error);

    // Gives the next free person's seat a fresh token; nothing once they are all taken (or the
    // system's generator gives no token). The match begins when the last one is taken.
    std::optional<protocol::Seat> takeSeat();
    // A tap for whichever seat holds `token`; false with the reason when it is refused, and then
    // nothing changes.
    bool tap(const std::string& token, const std::string& name, std::string& reason);

    // Every message for the clients so far, in order (a client joining late hears them all).
    const std::vector<std::string>& history() const { return history_; }
    bool ended() const { return ended_; }
    const Settings& settings() const { return settings_; }
    std::uint64_t settledFrame() const { return settled_; }
    MatchCopy& copy() { return *copy_; }
    CommittedDieSource& die() { return *die_; }

private:
    // Runs the copy on until a person has to act or the match has ended, playing the computer's
    // seats on the way, and writes what the clients are to hear.
    void settle();
    void apply(int seat, const std::string& name);
    void sendRolls();
    void send(const protocol::Message& message) { history_.push_back(protocol::write(message)); }
    bool isComputer(int seat) const { return seat >= settings_.people; }

    Settings settings_;
    std::shared_ptr<CommittedDieSource> die_;
    std::unique_ptr<MatchCopy> copy_;
    std::vector<std::string> tokens_;  // the person's seats taken so far, in seat order
    Pcg32 computer_;                   // the computer's choice among its movable pawns
    std::vector<std::string> history_;
    std::uint64_t settled_ = 0;
    std::optional<std::uint64_t> lastHandOver_;
    bool ended_ = false;
};

// 128 bits from the system's generator as 32 hex digits; empty if it gives none.
std::string newSeatToken();
