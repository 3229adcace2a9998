// Hand-over step 2: win detection and the finishing order.
#include "game_script.hpp"

void GameScript::winDetection() {}
