#pragma once
class Runtime;

// The component types of the board scene.
void registerBoardComponents(Runtime& runtime);
