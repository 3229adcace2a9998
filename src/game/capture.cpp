// Hand-over step 3: the capture step. The pawn of the latest entry move or walk (the mover)
// sends every opposing pawn recorded on its square back to its base, unless the square is a
// "Star"; the capturing side keeps the turn.
#include "audio/sound_manager_script.hpp"
#include "game_script.hpp"
#include "match_settings.hpp"
#include "platform/scene/scene_object.hpp"

void GameScript::captureStep() {
    if (!currentPlayerName) return;
    const PawnEntry& mover = pawns[static_cast<std::size_t>(*currentPlayerName)];
    currentPlayer = mover.square;
    if (currentPlayer == "Star") return;

    const Side side = mover.side;
    forEachComparedSide(side, MatchSettings::of(runtime()).howManyPlayers, [&](Side opponent) {
        for (PawnEntry& p : pawnsOf(opponent)) {
            // A captured pawn keeps the name of the square it was taken on while it waits in its
            // base; a pawn in its base is never captured again.
            if (p.square != currentPlayer || p.steps == 0) continue;
            playCue(SoundCues::of(runtime()).dismissalAudioSource);
            p.token->setPosition(p.basePos);
            p.steps = 0;
            playerTurn = side;
        }
    });
}
