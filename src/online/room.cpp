#include "online/room.hpp"

#include <openssl/crypto.h>

namespace {

// The most frames a copy runs on without anybody's tap: far beyond the longest stretch a match
// plays by itself (a computer's turn, a move across the board).
constexpr std::uint64_t kIdleFrameLimit = 60 * 600;
// The most taps the computer's seats make in one settling: a whole match of computers takes a
// few thousand.
constexpr int kComputerTapLimit = 100000;

}  // namespace

std::string newSeatToken() {
    std::uint8_t bytes[16];
    if (!online::systemRandom(bytes, sizeof bytes)) return {};
    return online::toHex(bytes, sizeof bytes);
}

Room::Room(Settings settings, online::CommittedDie die)
    : settings_(std::move(settings)),
      die_(std::make_shared<CommittedDieSource>(die)),
      computer_(settings_.matchSeed, 23) {
    copy_ = std::make_unique<MatchCopy>(settings_.assetDir, settings_.matchSeed, settings_.sides, die_);
}

bool Room::start(std::string& error) {
    if (settings_.people < 1 || settings_.people > settings_.sides)
        return (error = "a room has from 1 person to as many as it has sides", false);
    if (!copy_->start(error)) return false;
    settled_ = copy_->frame();
    return true;
}

std::optional<protocol::Seat> Room::takeSeat() {
    if (static_cast<int>(tokens_.size()) >= settings_.people) return std::nullopt;
    std::string token = newSeatToken();
    if (token.empty()) return std::nullopt;
    tokens_.push_back(token);
    protocol::Seat seat;
    seat.room = settings_.code;
    seat.seat = static_cast<int>(tokens_.size()) - 1;
    seat.token = token;
    seat.sides = settings_.sides;
    seat.people = settings_.people;
    seat.level = settings_.level;
    seat.commitment = online::toHex(die_->die().commitment());
    seat.seed = settings_.matchSeed;
    if (static_cast<int>(tokens_.size()) == settings_.people) settle();
    return seat;
}

bool Room::tap(const std::string& token, const std::string& name, std::string& reason) {
    int seat = -1;
    // Compared in constant time, so that how long a refusal takes tells nothing of a token.
    for (std::size_t i = 0; i < tokens_.size(); ++i)
        if (tokens_[i].size() == token.size() &&
            CRYPTO_memcmp(tokens_[i].data(), token.data(), token.size()) == 0)
            seat = static_cast<int>(i);
    if (seat < 0) return (reason = "no seat of this room holds that token", false);
    if (static_cast<int>(tokens_.size()) < settings_.people)
        return (reason = "the match has not begun", false);
    if (ended_) return (reason = "the match has ended", false);
    if (!copy_->mayTap(seat, name, reason)) return false;
    apply(seat, name);
    settle();
    return true;
}

void Room::apply(int seat, const std::string& name) {
    // Every copy stands still at the settled frame; the tap is applied in the next one.
    const std::uint64_t frame = copy_->frame() + 1;
    copy_->runTo(frame);
    copy_->tap(name);
    // A roll drawn by the tap is heard before the tap, so a copy has it when the tap needs it.
    sendRolls();
    send(protocol::Input{frame, seat, name});
}

void Room::sendRolls() {
    for (auto [index, value] : die_->takeDrawn()) send(protocol::Roll{index, value});
}

void Room::settle() {
    for (int taps = 0; taps < kComputerTapLimit; ++taps) {
        copy_->runUntilIdle(kIdleFrameLimit);
        sendRolls();
        if (copy_->rollable() && lastHandOver_ != copy_->frame()) {
            lastHandOver_ = copy_->frame();
            send(protocol::HandOver{copy_->frame(), copy_->digest()});
        }
        const int seat = copy_->seatToAct();
        if (copy_->ended() || seat < 0) {
            send(protocol::Settled{copy_->frame()});
            if (!ended_) send(protocol::Reveal{online::toHex(die_->die().seed())});
            ended_ = true;
            break;
        }
        if (!isComputer(seat)) {
            send(protocol::Settled{copy_->frame()});
            break;
        }
        std::string name = "DiceRoll";
        if (!copy_->rollable()) {
            const auto board = copy_->board();
            const auto& pawns = board["highlighted"];
            if (pawns.empty()) {
                // Nothing to tap and nothing due: the copy cannot go on by itself.
                send(protocol::Settled{copy_->frame()});
                break;
            }
            name = pawns[static_cast<std::size_t>(computer_.range(0, static_cast<int>(pawns.size())))];
        }
        apply(seat, name);
    }
    settled_ = copy_->frame();
}
