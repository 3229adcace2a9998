/*
 * Drives one seeded match from the menu to its replay and reduces everything seen to a single
 * outcome. Transcript lines go through the tap into the checks as they are written, and the checks
 * then inspect the runtime after each frame, while the save slot makes its own checks. The play
 * loop stops early once the checks or the runtime report a failure. The outcome's failure is
 * filled in a fixed order, so a vaguer cause does not hide a more exact one.
 */
#include "checked_match.hpp"

#include <ostream>

#include "game_components.hpp"
#include "platform/headless/headless_session.hpp"
#include "platform/scene/runtime.hpp"
#include "save_checks.hpp"
#include "transcript_tap.hpp"

std::string MatchPlan::name() const {
    return std::to_string(players) + "-player " + (computer ? "computer" : "friends") + " seed " +
           std::to_string(seed);
}

// The low bit of the index picks friends or computer and the rest picks the players, so the kinds
// repeat after six: index 5 gives 2 + 2 % 3 = 4 players against the computer, with seed firstSeed
// + 5.
MatchPlan soakPlan(std::uint64_t index, std::uint64_t firstSeed) {
    MatchPlan plan;
    plan.players = 2 + static_cast<int>(index / 2 % 3);
    plan.computer = index % 2 == 1;
    plan.seed = firstSeed + index;
    return plan;
}

MatchOutcome playCheckedMatch(const std::string& assetDir, const std::string& dataDir,
                              const MatchPlan& plan) {
    // The checks and the tap are declared outside the inner block because the session's callbacks
    // and stream refer to them until it is destroyed.
    MatchChecks checks;
    checks.checkMatchEnd = plan.checkMatchEnd;
    TranscriptTap tap;
    tap.keep = plan.keepTranscript;
    tap.onLine = [&](std::string_view line) { checks.onLine(line); };
    std::ostream out(&tap);
    HeadlessOptions o;
    o.assetDir = assetDir;
    o.dataDir = dataDir;
    o.seed = plan.seed;
    o.autoplay = true;
    o.fps = plan.fps;
    MatchOutcome r;
    {
        MemorySaveSlot kept;  // outlives the session that writes it
        HeadlessSession session(o, gameHooks(), out);
        session.runtime().devLog().toStderr = false;
        session.runtime().onError = [&](const std::string& m) { r.failure = "reported runtime error: " + m; };
        session.afterFrame = [&](Runtime& rt) { checks.afterFrame(rt); };
        auto slot = std::make_unique<CheckedSaveSlot>(kept);
        // The slot is about to be moved into the runtime; this reference lets its failure and
        // write count be read afterwards, while the session still lives.
        CheckedSaveSlot& saves = *slot;
        session.runtime().setSavedMatch(std::move(slot));
        std::string error;
        if (!session.start(error)) {
            r.failure = "the first scene was refused: " + error;
            return r;
        }
        // The splash covers the menu at start; a player taps it away, then picks the match.
        session.tap("AdSplash");
        session.wait(0.1);
        session.tap(plan.computer ? "vsAISelect" : "vsFriendsSelect");
        // Indexed by players - 2, so the plan must hold 2, 3 or 4 players.
        static const char* kButtons[] = {"two_player", "three_player", "four_player"};
        session.tap(std::string(kButtons[plan.players - 2]) + (plan.computer ? "_AI" : ""));
        auto stop = [&] { return !checks.failure().empty() || !r.failure.empty() || session.finished(); };
        // Ten virtual seconds at a time: the end, the panel and autoplay's yes may all fall in one.
        while (!checks.ended() && session.time() < plan.limitSeconds && !stop()) session.wait(10);
        r.ended = checks.ended();
        r.virtualSeconds = session.time();
        if (r.failure.empty()) r.failure = saves.failure;
        if (r.failure.empty() && saves.writes == 0) r.failure = "no hand-over saved the match";
        // The end of a match discards its save (unless the next match has saved already).
        if (r.failure.empty() && r.ended && checks.counts().boardsStarted < 2 && saves.holdsSave())
            r.failure = "the finished match's save was kept";
        // Autoplay answers yes: the same match again from a fresh board.
        const double replayBy = session.time() + 60;
        // The first board counts as one, so a second board started means the replay came.
        while (r.ended && checks.counts().boardsStarted < 2 && session.time() < replayBy && !stop())
            session.wait(1);
        r.replayed = checks.counts().boardsStarted >= 2;
    }
    if (r.failure.empty()) r.failure = checks.failure();
    if (r.failure.empty() && plan.checkMatchEnd && !r.ended)
        r.failure =
            "no end after " + std::to_string(static_cast<int>(plan.limitSeconds)) + " virtual seconds";
    if (r.failure.empty() && plan.checkMatchEnd && !r.replayed)
        r.failure = "yes on the winners panel brought no fresh board";
    // Read after the session has gone, so the transcript also holds lines written while it was
    // closing.
    r.counts = checks.counts();
    r.transcript = tap.kept();
    return r;
}
