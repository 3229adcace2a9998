// The roll: one shared die, rolled by the roll button or, for a computer side, by itself.
#include "audio/sound_manager_script.hpp"
#include "game_script.hpp"
#include "match_settings.hpp"
#include "platform/scene/builtin_components.hpp"
#include "platform/scene/scene_object.hpp"

void GameScript::DiceRoll() {
    playCue(SoundCues::of(runtime()).diceAudioSource);
    DiceRollButton->interactable = false;
    selectDiceNumAnimation = randomNo->next(1, 7);
    if (selectDiceNumAnimation >= 1 && selectDiceNumAnimation <= 6) ++rolled[selectDiceNumAnimation - 1];
    RollImageObjectRef->setActive(false);
    startRoutine(diceAnimation(0.08f, selectDiceNumAnimation - 1));
    startRoutine(PlayersNotInitialized());
}

Routine GameScript::rollDice() {
    co_await Wait(MatchSettings::of(runtime()).aiRollDiceWaitTime);
    DiceRoll();
}

// Eight rolling frames `delay` apart, then the face of the value already drawn. A scene with
// fewer pictures than that keeps the last one it has rather than reading past its list.
Routine GameScript::diceAnimation(float delay, int imageNum) {
    auto show = [this](const std::vector<Sprite>& list, std::size_t k) {
        if (k < list.size()) diceImageRef->sprite = list[k];
    };
    show(diceAnimImagesRefList, 0);
    DiceImageObjRef->setActive(true);
    co_await Wait(delay);
    for (std::size_t k = 1; k < 8; ++k) {
        show(diceAnimImagesRefList, k);
        co_await Wait(delay);
    }
    show(DiceImagesList, static_cast<std::size_t>(imageNum));
}
