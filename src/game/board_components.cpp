/*
 * Registers the board's controller and winner components by name, then has the pawn token code add
 * its own.
 */
#include "board_components.hpp"

#include "game_script.hpp"
#include "pawn_token.hpp"
#include "platform/scene/runtime.hpp"
#include "winner_manager.hpp"

void registerBoardComponents(Runtime& runtime) {
    runtime.registry().add<GameScript>("GameScript");
    runtime.registry().add<WinnerManager>("WinnerManager");
    registerPawnTokenComponents(runtime);
}
