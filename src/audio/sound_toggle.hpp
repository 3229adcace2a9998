#pragma once
#include "platform/scene/binder.hpp"
#include "platform/scene/component.hpp"

class Runtime;

// The sound button (on the menu's first screen and on the board): switches every cue on or off
// and shows which, with the picture of its state. The choice is remembered in the settings store
// under "sound" ("on" or "off"); off silences the cues and changes nothing else.
class SoundToggleButton : public Component {
public:
    Sprite soundOnImage, soundOffImage;

    void bind(Binder& b) override;
    void Start() override;
    const OperationTable& operations() const override;

    void SoundToggle();

private:
    void showState();
};

// Applies the remembered choice (sound on when none is remembered): at the start of a run, before
// any scene plays a cue.
void applyRememberedSound(Runtime& runtime);
