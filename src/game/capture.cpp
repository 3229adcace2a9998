// Hand-over step 3: the capture step. The pawn of the latest entry move or walk (the mover)
// sends every opposing pawn recorded on its square back to its base, unless the square is a
// "Star"; the capturing side keeps the turn.
#include "audio/sound_manager_script.hpp"
#include "game_script.hpp"
#include "menu/main_menu_script.hpp"
#include "platform/scene/scene_object.hpp"

void GameScript::captureStep() {
    const PawnSlot* mover = pawnNamed(currentPlayerName);
    if (mover) currentPlayer = pawns[mover->index].square;
    if (currentPlayerName == "none") return;
    // The side whose "<TAG> PLAYER" the name holds: a pawn's own side (no pawn name holds
    // another side's).
    std::optional<Side> moverSide;
    if (mover)
        moverSide = mover->side;
    else
        for (Side s : kAllSides)
            if (currentPlayerName.find(std::string(tagOf(s)) + " PLAYER") != std::string::npos) moverSide = s;
    if (!moverSide || currentPlayer == "Star") return;

    const Side side = *moverSide;
    forEachComparedSide(side, MainMenuScript::howManyPlayers, [&](Side opponent) {
        for (PawnEntry& p : pawnsOf(opponent)) {
            // A captured pawn keeps the name of the square it was taken on while it waits in its
            // base; a pawn in its base is never captured again.
            if (p.square != currentPlayer || p.steps == 0) continue;
            playCue(SoundManagerScript::dismissalAudioSource);
            p.token->setPosition(p.basePos);
            p.steps = 0;
            playerTurn = tagOf(side);
        }
    });
}
