#include "online/match_copy.hpp"

#include <algorithm>
#include <cmath>

#include "game_components.hpp"
#include "online/committed_die.hpp"
#include "platform/scene/runtime.hpp"

namespace {

// The menu's buttons for a friends' match of 2, 3 and 4 sides.
const char* const kPlayerButtons[] = {"two_player", "three_player", "four_player"};

}  // namespace

MatchCopy::MatchCopy(const std::string& assetDir, std::uint64_t seed, int sides,
                     std::shared_ptr<DieSource> die)
    : sides_(std::clamp(sides, 2, 4)) {
    SessionOptions options;
    options.assetDir = assetDir;  // no data folder: a copy keeps nothing on disk
    options.seed = seed;
    options.dieSource = std::move(die);
    session_ = std::make_unique<GameSession>(std::move(options), host_, gameHooks());
    session_->runtime().devLog().toStderr = false;
}

MatchCopy::~MatchCopy() = default;

bool MatchCopy::start(std::string& error) {
    if (!session_->start(error)) return false;
    // Past the splash, the friends' screen and the number of sides; then the board loads.
    FrameStepper& stepper = session_->stepper();
    stepper.runUntil(3.0);
    if (!tap("vsFriendsSelect") || !tap(kPlayerButtons[sides_ - 2]))
        return (error = "the menu did not open a friends' match", false);
    runUntilIdle(static_cast<std::uint64_t>(stepper.fps()) * 60);
    if (runtime().sceneName() != "Ludo" || !rollable())
        return (error = "the board did not open for the first roll", false);
    return true;
}

void MatchCopy::runTo(std::uint64_t target) {
    FrameStepper& stepper = session_->stepper();
    if (target > stepper.frame()) stepper.runUntil(stepper.timeOf(target));
}

std::uint64_t MatchCopy::runUntilIdle(std::uint64_t limit) {
    FrameStepper& stepper = session_->stepper();
    const std::uint64_t last = stepper.frame() + limit;
    // Each pass runs at least one frame, so the count of passes is bounded by `limit`.
    while (stepper.frame() < last) {
        double wake = stepper.nextWake();
        if (!std::isfinite(wake)) break;
        auto due = static_cast<std::uint64_t>(std::ceil(wake * stepper.fps() - 1e-9));
        runTo(std::min(std::max(due, stepper.frame() + 1), last));
    }
    return stepper.frame();
}

nlohmann::ordered_json MatchCopy::board() const { return session_->runtime().stateRecord(); }

std::string MatchCopy::digest() const {
    // The sound switch is each device's own: not part of the shared board.
    auto shared = board();
    shared.erase("sound");
    std::string text = shared.dump();
    return online::toHex(online::sha256(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

bool MatchCopy::rollable() const {
    auto b = board();
    return b.value("rollable", false);
}

bool MatchCopy::ended() const {
    auto b = board();
    return b.value("panel", false) || b.value("playerTurn", std::string()) == "NONE";
}

int MatchCopy::seatToAct() const {
    auto b = board();
    auto turn = sideOfTag(b.value("playerTurn", std::string()));
    if (!turn || ended()) return -1;
    const auto& order = sidesInPlay(sides_);
    auto it = std::find(order.begin(), order.end(), *turn);
    return it == order.end() ? -1 : static_cast<int>(it - order.begin());
}

bool MatchCopy::mayTap(int seat, const std::string& name, std::string& reason) const {
    if (seat < 0 || seat >= sides_) return (reason = "no such seat", false);
    if (seatToAct() != seat) return (reason = "not your turn", false);
    auto b = board();
    if (name == "DiceRoll") {
        if (!b.value("rollable", false)) return (reason = "the die is not yours to roll now", false);
        return true;
    }
    const std::string own = std::string(tagOf(sideOf(seat))) + " PLAYER ";
    if (name.rfind(own, 0) != 0) return (reason = "not your pawn", false);
    for (const auto& h : b["highlighted"])
        if (h == name) return true;
    return (reason = "that pawn may not move now", false);
}
