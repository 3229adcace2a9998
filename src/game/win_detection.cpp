// Hand-over step 2: win detection. Records each side whose four pawns are home, in finishing
// order, with its overlay and the win cue; passes the turn over finished sides; ends the match
// when one side in play is left.
#include <algorithm>

#include "audio/sound_manager_script.hpp"
#include "game_script.hpp"
#include "match_save.hpp"
#include "match_settings.hpp"
#include "platform/scene/runtime.hpp"
#include "platform/scene/scene_object.hpp"

void GameScript::winDetection() {
    const int players = MatchSettings::of(runtime()).howManyPlayers;
    std::array<bool, 4> finished{};
    bool anyFinished = false;
    for (const SideEntry& s : sides) {
        finished[static_cast<int>(s.side)] = s.totalInHouse > 3;
        anyFinished = anyFinished || s.totalInHouse > 3;
    }
    // With no side finished there is nothing to record (most hand-overs of a match).
    if (!anyFinished) return;
    const WinOutcome outcome = decideWinners(finished, playerTurn, players);
    if (outcome.record.empty()) return;

    auto addToWinners = [this](Side side) {
        if (std::find(winnersList.begin(), winnersList.end(), side) == winnersList.end())
            winnersList.push_back(side);
    };
    if (players == 2) {
        // Each finished side ends the match by itself, with its cue whether or not shown.
        for (Side side : outcome.record) {
            playCue(SoundCues::of(runtime()).winAudioSource);
            sideOf(side).screen->setActive(true);
            addToWinners(side);
            startRoutine("GameCompletedRoutine");
            playerTurn.reset();
            discardMatch(runtime());
        }
        return;
    }
    for (Side side : outcome.record)
        if (!sideOf(side).screen->activeSelf()) playCue(SoundCues::of(runtime()).winAudioSource);
    for (Side side : outcome.record) sideOf(side).screen->setActive(true);
    for (Side side : outcome.record) addToWinners(side);
    if (outcome.matchEnds) startRoutine("GameCompletedRoutine");
    if (!outcome.logLine.empty()) runtime().log(outcome.logLine);
    if (outcome.matchEnds) {
        playerTurn.reset();
        // A finished match is not offered to continue.
        discardMatch(runtime());
    } else if (outcome.nextTurn)
        playerTurn = *outcome.nextTurn;
}
