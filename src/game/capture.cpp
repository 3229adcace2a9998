// Hand-over step 3: the capture step. The pawn of the latest entry move or walk (the mover)
// sends every opposing pawn recorded on its square back to its base, unless the square is a
// "Star"; the capturing side keeps the turn.
#include "audio/sound_manager_script.hpp"
#include "board_slots.hpp"
#include "game_script.hpp"
#include "match_settings.hpp"
#include "platform/scene/scene_object.hpp"

void GameScript::captureStep() {
    const PawnSlot* mover = pawnNamed(currentPlayerName);
    if (mover) currentPlayer = *mover->currentSquare;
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
    forEachComparedSide(side, MatchSettings::of(runtime()).howManyPlayers, [&](Side opponent) {
        const PawnSlot* pawns = pawnsOf(opponent);
        for (int i = 0; i < 4; ++i) {
            const PawnSlot& p = pawns[i];
            // A captured pawn keeps the name of the square it was taken on while it waits in its
            // base; a pawn in its base is never captured again.
            if (*p.currentSquare != currentPlayer || this->*p.steps == 0) continue;
            playCue(SoundCues::of(runtime()).dismissalAudioSource);
            (this->*p.token)->setPosition(this->*p.basePos);
            this->*p.steps = 0;
            playerTurn = tagOf(side);
        }
    });
}
