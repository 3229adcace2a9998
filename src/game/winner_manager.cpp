#include "winner_manager.hpp"

#include "board_services.hpp"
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

void WinnerManager::setWinners(const std::vector<std::string>& winnerList) {
    for (SceneObject* entry : {redWinner, greenWinner, blueWinner, yellowWinner}) setOpacity(entry, 0.4f);
    for (const std::string& tag : winnerList) {
        if (tag == "RED") setOpacity(redWinner, 1.0f);
        else if (tag == "BLUE") setOpacity(blueWinner, 1.0f);
        else if (tag == "GREEN") setOpacity(greenWinner, 1.0f);
        else if (tag == "YELLOW") setOpacity(yellowWinner, 1.0f);
    }
    winnerTextRef->text = winnerList.size() < 2 ? "WINNER" : "WINNERS";
    reportBoardEvent("Winner", {{"winnerList", static_cast<std::int32_t>(winnerList.size())}});
}
