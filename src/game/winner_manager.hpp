#pragma once
#include <string>
#include <vector>

#include "board_rules.hpp"
#include "platform/scene/component.hpp"

class Label;

// The winners panel on the end-of-game panel: the sides that finished stand out at full
// opacity, the others stay dimmed, and the title says "WINNER" or "WINNERS".
class WinnerManager : public Component {
public:
    SceneObject* redWinner = nullptr;
    SceneObject* greenWinner = nullptr;
    SceneObject* blueWinner = nullptr;
    SceneObject* yellowWinner = nullptr;
    Label* winnerTextRef = nullptr;

    void bind(Binder& b) override;
    // Fills the panel from the finishing order.
    void setWinners(const std::vector<Side>& winnerList);

private:
    // Shows the entries of the sides in play only, closed up: a side that took no part is
    // neither a winner nor a loser of the match.
    void showSidesInPlay();
    std::vector<float> rows_;  // where the scene put the four entries, top to bottom
};
