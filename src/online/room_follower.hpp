#pragma once
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "online/committed_die.hpp"
#include "online/match_copy.hpp"
#include "online/protocol.hpp"
#include "online/room_die.hpp"

// A client's copy of a room's match, moved only by what the server says: its seat, the rolls,
// the ordered taps each in its frame, the settled frame (never run past), the digest at each
// hand-over (compared with its own board's), and the die's seed at the end (every roll checked
// against the commitment). Each message it hears gives the records the transcript keeps.
class RoomFollower {
public:
    explicit RoomFollower(std::string assetDir) : assetDir_(std::move(assetDir)) {}

    // Takes one message from the server; what it did is appended to `records` (kind "room").
    void hear(const protocol::Message& message, std::vector<nlohmann::ordered_json>& records);

    bool seated() const { return seat_.has_value(); }
    const protocol::Seat& seat() const { return *seat_; }
    MatchCopy* copy() { return copy_.get(); }
    std::uint64_t settledFrame() const { return settled_; }
    // Every hand-over so far matched the server's board.
    bool inStep() const { return mismatches_ == 0 && handOvers_ > 0; }
    int handOvers() const { return handOvers_; }
    int mismatches() const { return mismatches_; }
    // Once the seed is revealed: whether every roll checked (and if not, why).
    std::optional<bool> rollsChecked() const { return checked_; }
    const std::string& fault() const { return fault_; }
    bool ended() const { return ended_; }
    // Whether the match has begun: every person's seat is taken and the room has settled a frame.
    bool begun() const { return begun_; }
    // What this seat would tap now, as a person playing along would: the roll in its turn, else
    // its first movable pawn; nothing when it is not its to act.
    std::optional<std::string> nextTapOfMine() const;

private:
    void record(std::vector<nlohmann::ordered_json>& records, nlohmann::ordered_json fields);

    std::string assetDir_;
    std::optional<protocol::Seat> seat_;
    std::shared_ptr<GivenDieSource> die_;
    std::unique_ptr<MatchCopy> copy_;
    std::unique_ptr<online::RollCheck> check_;
    std::uint64_t settled_ = 0;
    std::uint64_t nextRoll_ = 0;
    int handOvers_ = 0, mismatches_ = 0;
    std::optional<bool> checked_;
    std::string fault_;
    bool ended_ = false;
    bool begun_ = false;
};
