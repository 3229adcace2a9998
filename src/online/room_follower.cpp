/*
 * Replays a room's match locally by handling one server message at a time. A seat builds the copy,
 * the die that feeds it and the check on its rolls; the later branches lean on all three, so a
 * seat has to come first. Rolls go into the die ahead of the frames that use them, while taps,
 * settled frames and hand-overs drive the copy forward. Out-of-step input becomes a "fault" record
 * rather than an exception.
 */
#include "online/room_follower.hpp"

#include <type_traits>

void RoomFollower::record(std::vector<nlohmann::ordered_json>& records, nlohmann::ordered_json fields) {
    nlohmann::ordered_json r{{"kind", "room"}};
    // Callers run the copy before recording, so this is the frame reached by handling the message.
    // Before a seat there is no copy and the field is left out.
    if (copy_) r["frame"] = copy_->frame();
    for (auto& [key, value] : fields.items()) r[key] = value;
    records.push_back(std::move(r));
}

void RoomFollower::hear(const protocol::Message& message, std::vector<nlohmann::ordered_json>& records) {
    using namespace protocol;
    if (const auto* s = std::get_if<Seat>(&message)) {
        if (seat_) return record(records, {{"what", "fault"}, {"text", "a second seat was given"}});
        // Parsed before any member is set, so a bad commitment leaves the follower unseated.
        auto commitment = online::bytes32FromHex(s->commitment);
        if (!commitment)
            return record(records, {{"what", "fault"}, {"text", "the commitment is not a digest"}});
        seat_ = *s;
        // The die is shared with the copy: a value given here later is what the copy's match
        // draws.
        die_ = std::make_shared<GivenDieSource>();
        check_ = std::make_unique<online::RollCheck>(*commitment);
        copy_ = std::make_unique<MatchCopy>(assetDir_, s->seed, s->sides, die_);
        std::string error;
        if (!copy_->start(error)) return record(records, {{"what", "fault"}, {"text", error}});
        settled_ = copy_->frame();
        // The token is the seat's secret: the transcript never holds it.
        return record(records, {{"what", "seat"},
                                {"room", s->room},
                                {"seat", s->seat},
                                {"side", tagOf(copy_->sideOf(s->seat))},
                                {"sides", s->sides},
                                {"people", s->people},
                                {"level", s->level},
                                {"commitment", s->commitment}});
    }
    if (const auto* r = std::get_if<Refused>(&message))
        return record(records, {{"what", "refused"}, {"reason", r->reason}});
    // The branches below dereference the copy, the die and the check without testing them. A
    // refusal is handled above this because it can come without a seat.
    if (!copy_) return record(records, {{"what", "fault"}, {"text", "the room spoke before giving a seat"}});
    if (const auto* r = std::get_if<Roll>(&message)) {
        if (!check_->given(r->index, r->value))
            record(records,
                   {{"what", "fault"}, {"text", "roll " + std::to_string(r->index) + " out of order"}});
        die_->give(r->value);
        return;
    }
    if (const auto* in = std::get_if<Input>(&message)) {
        // The server orders each tap after the frame it settled last: an earlier one is out of step.
        if (in->frame <= copy_->frame())
            return record(records, {{"what", "fault"}, {"text", "a tap for a frame already run"}});
        // An accepted tap also shows that play is under way, even if no settled frame has come
        // yet.
        begun_ = true;
        copy_->runTo(in->frame);
        // The copy must stand on the tap's own frame first: at frame 120, a tap for 125 runs five
        // frames and then applies. A tap the copy declines is recorded with "taken" false, not as
        // a fault.
        bool taken = copy_->tap(in->name);
        settled_ = std::max(settled_, in->frame);
        return record(records, {{"what", "input"}, {"seat", in->seat}, {"name", in->name}, {"taken", taken}});
    }
    if (const auto* s = std::get_if<Settled>(&message)) {
        begun_ = true;
        copy_->runTo(s->frame);
        // Never moves back: after 60, a message settling 50 leaves it at 60.
        settled_ = std::max(settled_, s->frame);
        // Asked only after the run, since running the frames is what draws from the die.
        if (die_->ranDry())
            record(records, {{"what", "fault"}, {"text", "the die was needed before its roll came"}});
        return;
    }
    if (const auto* h = std::get_if<HandOver>(&message)) {
        copy_->runTo(h->frame);
        settled_ = std::max(settled_, h->frame);
        ++handOvers_;
        // The digests are comparable only on the same frame, so a copy standing elsewhere counts
        // as a mismatch without its digest being taken.
        bool same = copy_->frame() == h->frame && copy_->digest() == h->digest;
        if (!same) ++mismatches_;
        return record(records,
                      {{"what", "handover"}, {"turn", copy_->board()["playerTurn"]}, {"same", same}});
    }
    if (const auto* rv = std::get_if<Reveal>(&message)) {
        // Set whatever the check finds, so no more taps are proposed after a reveal.
        ended_ = true;
        auto seed = online::bytes32FromHex(rv->seed);
        std::string fault;
        // An unreadable seed gives false without asking the check; the optional stays empty only
        // until a reveal arrives.
        checked_ = seed && check_->reveal(*seed, fault);
        fault_ = seed ? fault : "the revealed seed is not 64 hex digits";
        if (*checked_)
            return record(records, {{"what", "reveal"},
                                    {"rolls", check_->rollsGiven()},
                                    {"text", "every roll of this match checked"}});
        return record(records, {{"what", "reveal"}, {"rolls", check_->rollsGiven()}, {"fault", fault_}});
    }
    record(records, {{"what", "fault"}, {"text", "a message the server does not send"}});
}

std::optional<std::string> RoomFollower::nextTapOfMine() const {
    if (!copy_ || !begun_ || ended_ || copy_->seatToAct() != seat_->seat) return std::nullopt;
    if (copy_->rollable()) return std::string("DiceRoll");
    const auto board = copy_->board();
    const std::string own = std::string(tagOf(copy_->sideOf(seat_->seat))) + " PLAYER ";
    // The first highlighted name that starts with this side's prefix wins; rfind from position 0
    // tests the start only.
    for (const auto& pawn : board["highlighted"])
        if (pawn.get<std::string>().rfind(own, 0) == 0) return pawn.get<std::string>();
    return std::nullopt;
}
