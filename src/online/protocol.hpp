#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

// The messages between a room's server and its clients, one JSON object a WebSocket message.
// Every message is read strictly: at most kMaxMessageSize bytes, an object whose "type" is one of
// those below, with exactly that type's fields, each of its kind and within its range. A message
// that is not so is refused with the reason, and nothing of it is used.
namespace protocol {

constexpr std::size_t kMaxMessageSize = 4096;
constexpr std::size_t kMaxReasonSize = 200;
// A room's code: letters no one takes for a digit or for one another (no B, I, L, O, S, Z).
constexpr std::string_view kRoomCodeLetters = "ACDEFGHJKMNPQRTUVWXY";
constexpr std::size_t kRoomCodeLength = 6;

// --- client to server
// Asks for a room of `sides` sides (2 to 4), `people` of them (1 to sides) for persons who take
// a seat each (the creator the first); the others are the computer's, at `level`. The match
// starts once every person's seat is taken.
struct Create {
    int sides = 2;
    int people = 2;
    std::string level = "medium";  // "easy", "medium" or "hard"
};
// Asks for a seat in the room of that code.
struct Join {
    std::string room;
};
// A tap for the seat that token holds: "DiceRoll", or a pawn by its name ("RED PLAYER I").
struct Tap {
    std::string token;
    std::string name;
};

// --- server to client
// The seat given to this connection, and what the room is.
struct Seat {
    std::string room;
    int seat = 0;       // 0 .. sides-1, in the board's order of colours
    std::string token;  // 32 hex digits; only it acts for the seat
    int sides = 2;
    int people = 2;
    std::string level = "medium";
    std::string commitment;  // SHA-256 of the room's die seed, 64 hex digits
    std::uint64_t seed = 0;  // the match's own seed (the computer's choices, the animations)
};
// A seat's tap, applied by every copy in frame `frame`.
struct Input {
    std::uint64_t frame = 0;
    int seat = 0;
    std::string name;
};
// The value of the room's roll number `index` (counted from 0).
struct Roll {
    std::uint64_t index = 0;
    int value = 1;
};
// The board's digest in the frame of a hand-over of the turn.
struct HandOver {
    std::uint64_t frame = 0;
    std::string digest;  // 64 hex digits
};
// Every copy may run up to and including this frame.
struct Settled {
    std::uint64_t frame = 0;
};
// A message or a tap of this connection's was not taken, and why.
struct Refused {
    std::string reason;
};
// The die's seed, revealed once the match has ended.
struct Reveal {
    std::string seed;  // 64 hex digits
};

using Message = std::variant<Create, Join, Tap, Seat, Input, Roll, HandOver, Settled, Refused, Reveal>;

// Reads one message; false with `reason` when it is refused.
bool read(std::string_view text, Message& out, std::string& reason);
// The message as the reader takes it back.
std::string write(const Message& message);

// The shapes of the values the messages carry.
bool isRoomCode(std::string_view text);
bool isHex(std::string_view text, std::size_t digits);
bool isTapName(std::string_view text);
bool isLevel(std::string_view text);

}  // namespace protocol
