/*
 * Shows the match result on a list of four side entries. setWinners first has showSidesInPlay hide
 * the sides that did not play and close up the rest, then dims the entries, brightens the winners,
 * sets the heading and reports the winner count. Row heights read on the first call stay in rows_
 * for later ones.
 */
#include "winner_manager.hpp"

#include <array>
#include <utility>

#include "board_rules.hpp"
#include "board_services.hpp"
#include "match_settings.hpp"
#include "platform/scene/builtin_components.hpp"
#include "platform/scene/scene_object.hpp"

namespace {
void setOpacity(SceneObject* entry, float alpha) {
    if (entry && entry->opacity) entry->opacity->alpha = alpha;
}
}  // namespace

void WinnerManager::bind(Binder& b) {
    b.object("redWinner", redWinner);
    b.object("greenWinner", greenWinner);
    b.object("blueWinner", blueWinner);
    b.object("yellowWinner", yellowWinner);
    b.label("winnerTextRef", winnerTextRef);
}

void WinnerManager::showSidesInPlay() {
    // The entries in record order, as the scene lays them out from the top, one row apart.
    const std::array<std::pair<Side, SceneObject*>, 4> entries{{{Side::Red, redWinner},
                                                                {Side::Green, greenWinner},
                                                                {Side::Blue, blueWinner},
                                                                {Side::Yellow, yellowWinner}}};
    // Read only once, before any entry is moved below: a later call must start from the scene's
    // heights, not from rows already closed up.
    if (rows_.empty())
        for (const auto& e : entries) rows_.push_back(e.second ? e.second->localPosition().y : 0);
    const int players = MatchSettings::of(runtime()).howManyPlayers;
    std::vector<SceneObject*> shown;
    for (const auto& [side, entry] : entries) {
        // A number of players the board does not know shows every side.
        const bool inPlay = players < 2 || players > 4 || isInPlay(side, players);
        if (entry) entry->setActive(inPlay);
        if (entry && inPlay) shown.push_back(entry);
    }
    // The entries shown close up, centred on the four rows.
    const float pitch = rows_[1] - rows_[0], middle = (rows_[0] + rows_[3]) / 2;
    for (std::size_t k = 0; k < shown.size(); ++k) {
        Vec3 p = shown[k]->localPosition();
        // With rows at 300, 200, 100 and 0, pitch is -100 and middle 150, so two entries land at
        // 200 and 100, while four get their own rows back.
        p.y = middle + pitch * (static_cast<float>(k) - static_cast<float>(shown.size() - 1) / 2);
        shown[k]->setLocalPosition(p);
    }
}

void WinnerManager::setWinners(const std::vector<Side>& winnerList) {
    showSidesInPlay();
    // In record order, indexed by Side.
    const std::array<SceneObject*, 4> entries{redWinner, greenWinner, blueWinner, yellowWinner};
    // Dimming all entries first clears the highlights of an earlier call.
    for (SceneObject* entry : entries) setOpacity(entry, 0.4f);
    for (Side side : winnerList) setOpacity(entries[static_cast<std::size_t>(side)], 1.0f);
    winnerTextRef->text = winnerList.size() < 2 ? "WINNER" : "WINNERS";
    reportBoardEvent(runtime(), "Winner", {{"winnerList", static_cast<std::int32_t>(winnerList.size())}});
}
