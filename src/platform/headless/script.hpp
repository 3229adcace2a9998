#pragma once
#include <string>
#include <vector>

// One line of a headless script.
struct ScriptCommand {
    enum class Kind { Wait, Tap, Back, State, Quit } kind;
    double seconds = 0;  // wait
    std::string name;    // tap
    int line = 0;
};

// Parses a whole script before anything runs; false with "line N: ..." when a line is not a
// command. Blank lines and lines starting with '#' are skipped.
bool parseScript(const std::string& text, std::vector<ScriptCommand>& out, std::string& error);
