#pragma once
#include <string>

// Where the game's files are on this machine.
namespace paths {
// The folder holding scenes/, sprites/, sounds/ ...: $LUDO_ASSETS, or assets/ beside the
// program or one folder up, or the source tree's.
std::string assetDir(const char* argv0);
// The user's data folder for the game, as the window uses it.
std::string defaultDataDir();
// Makes the folder and its parents, readable by the owner alone; false with a reason.
bool makeDataDir(const std::string& dir, std::string& error);
}  // namespace paths
