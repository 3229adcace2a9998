// Hand-over step 3: the capture step.
#include "game_script.hpp"

void GameScript::captureStep() {}
