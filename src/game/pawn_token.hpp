#pragma once
#include <string>

#include "platform/scene/component.hpp"

// The component every pawn token carries, registered under the sixteen names the scene file
// gives its tokens ("RedPlayerI_Script" ...), each made knowing its pawn. It resets its pawn's
// current square (kept in the board's pawn table, which hands the token its entry) when the
// token starts with the board scene, plays the safe-house cue when the token touches a board
// square named "Safe House", and offers a small random sideways nudge.
class PawnTokenScript : public Component {
public:
    explicit PawnTokenScript(int index) : pawn(index) {}

    void Start() override;
    void OnTriggerEnter2D(SceneObject& other) override;
    // Only the safe houses: a box tagged "blocks" named "Safe House" (names and tags of board
    // squares never change).
    bool listensTo(const SceneObject& other) const override;
    const OperationTable& operations() const override;

    // Its pawn's index in pawn order (see pawnSlots()).
    const int pawn;
    // Its pawn's current square in the board's table; null on a token no board has taken.
    std::string* square = nullptr;

    // Set when a resumed match puts the token back on its square: the safe house it already
    // stood on before the game was killed is not heard again. Cleared when the token next moves.
    bool restingOnResume = false;

private:
    // Moves the token sideways by a whole number from -10 to 9. Nothing in the game calls it;
    // a scene may, by name.
    void movePawnaLittle();

    float XPosAdjustVal = 0;  // the local x just before the last nudge
};

class Runtime;
// Registers the token component under its sixteen names.
void registerPawnTokenComponents(Runtime& runtime);
