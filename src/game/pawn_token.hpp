#pragma once
#include <string>

#include "platform/scene/component.hpp"

// The component every pawn token carries. It resets its pawn's current-square record when the
// token starts with the board scene, plays the safe-house cue when the token touches a board
// square named "Safe House", and offers a small random sideways nudge. The record itself is
// class-level: one text per pawn class, kept for the life of the program, written by the pawn
// move and compared by the capture step.
class PawnTokenScript : public Component {
public:
    void Start() override;
    void OnTriggerEnter2D(SceneObject& other) override;
    // Only the safe houses: a box tagged "blocks" named "Safe House" (names and tags of board
    // squares never change).
    bool hearsContactWith(const SceneObject& other) const override;
    const OperationTable& operations() const override;

    // Set when a resumed match puts the token back on its square: the safe house it already
    // stood on before the game was killed is not heard again. Cleared when the token next moves.
    bool restingOnResume = false;

protected:
    explicit PawnTokenScript(std::string& record) : record_(record) {}

private:
    // Moves the token sideways by a whole number from -10 to 9. Nothing in the game calls it;
    // a scene may, by name.
    void movePawnaLittle();

    std::string& record_;
    float XPosAdjustVal = 0;  // the local x just before the last nudge
};

// The sixteen pawn classes differ only in their names and the name of their record.
#define LUDO_PAWN_TOKEN_CLASS(ClassName, recordName)   \
    class ClassName : public PawnTokenScript {         \
    public:                                            \
        static inline std::string recordName = "none"; \
        ClassName() : PawnTokenScript(recordName) {}   \
    }

LUDO_PAWN_TOKEN_CLASS(RedPlayerI_Script, redPlayerI_ColName);
LUDO_PAWN_TOKEN_CLASS(RedPlayerII_Script, redPlayerII_ColName);
LUDO_PAWN_TOKEN_CLASS(RedPlayerIII_Script, redPlayerIII_ColName);
LUDO_PAWN_TOKEN_CLASS(RedPlayerIV_Script, redPlayerIV_ColName);
LUDO_PAWN_TOKEN_CLASS(GreenPlayerI_Script, greenPlayerI_ColName);
LUDO_PAWN_TOKEN_CLASS(GreenPlayerII_Script, greenPlayerII_ColName);
LUDO_PAWN_TOKEN_CLASS(GreenPlayerIII_Script, greenPlayerIII_ColName);
LUDO_PAWN_TOKEN_CLASS(GreenPlayerIV_Script, greenPlayerIV_ColName);
LUDO_PAWN_TOKEN_CLASS(BluePlayerI_Script, bluePlayerI_ColName);
LUDO_PAWN_TOKEN_CLASS(BluePlayerII_Script, bluePlayerII_ColName);
LUDO_PAWN_TOKEN_CLASS(BluePlayerIII_Script, bluePlayerIII_ColName);
LUDO_PAWN_TOKEN_CLASS(BluePlayerIV_Script, bluePlayerIV_ColName);
LUDO_PAWN_TOKEN_CLASS(YellowPlayerI_Script, yellowPlayerI_ColName);
LUDO_PAWN_TOKEN_CLASS(YellowPlayerII_Script, yellowPlayerII_ColName);
LUDO_PAWN_TOKEN_CLASS(YellowPlayerIII_Script, yellowPlayerIII_ColName);
LUDO_PAWN_TOKEN_CLASS(YellowPlayerIV_Script, yellowPlayerIV_ColName);

#undef LUDO_PAWN_TOKEN_CLASS

class Runtime;
// Registers the sixteen pawn classes under their names.
void registerPawnTokenComponents(Runtime& runtime);
