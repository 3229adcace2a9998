// Fast-forward: once no person is left unfinished in a match against the computer, the
// computer sides may play on at four times the speed of real time until the winners panel
// shows. It changes only how much game time a second of wall time brings (the window and the
// web page apply the scale); in game time everything happens as it would, so the button plays
// no cue and reports no event.
#include "game_script.hpp"
#include "match_settings.hpp"
#include "platform/scene/builtin_components.hpp"
#include "platform/scene/runtime.hpp"
#include "platform/scene/scene_object.hpp"

namespace {
bool fastForwardOn(Runtime& rt) { return rt.display().timeScale > 1; }
}  // namespace

// Pressed: four times as fast, or back to normal speed when pressed again.
void GameScript::FastForward() {
    DisplaySettings& d = runtime().display();
    d.timeScale = fastForwardOn(runtime()) ? 1 : kFastForwardScale;
    fastForwardButton->image->sprite = fastForwardOn(runtime()) ? fastForwardOnSprite : fastForwardSprite;
}

// After win detection in each hand-over: red is the only person against the computer, so the
// button shows once red is home and the match goes on.
void GameScript::offerFastForward() {
    if (!MatchSettings::of(runtime()).isAIActive || fastForwardButton->activeSelf()) return;
    if (sideOf(Side::Red).totalInHouse > 3 && playerTurn) fastForwardButton->setActive(true);
}

void GameScript::endFastForward() {
    runtime().display().timeScale = 1;
    fastForwardButton->image->sprite = fastForwardSprite;
    fastForwardButton->setActive(false);
}
