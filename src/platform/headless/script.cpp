/*
 * Turns the text of a script into commands, or refuses it with the number and reason of the first
 * bad line. Each line is trimmed, split at its first blank into a word and the rest, and checked
 * against what that word accepts. Commands read before a bad line stay in the output, so the list
 * is whole only when the result is true.
 */
#include "platform/headless/script.hpp"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {
std::string trim(const std::string& s) {
    // The carriage return is trimmed too, so files with Windows line ends read the same.
    auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// A plain decimal number of seconds, not negative, at most a day of virtual time.
bool parseSeconds(const std::string& s, double& out) {
    if (s.empty() || s.size() > 32) return false;
    // Digits and dots alone keep out the signs, exponents, hex, inf and nan that strtod would
    // accept.
    for (char c : s)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.')) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    // The end check refuses text like 1.2.3, where strtod stops after 1.2. The upper bound is
    // 604800 seconds, seven days.
    return end == s.c_str() + s.size() && std::isfinite(out) && out >= 0 && out <= 86400 * 7;
}
// A word of the script as an error message can quote it: control characters (a binary file
// given as the script) become '?', and a long word is cut.
std::string quotable(const std::string& word) {
    std::string out = word.substr(0, 40);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return word.size() > 40 ? out + "..." : out;
}
}  // namespace

bool parseScript(const std::string& text, std::vector<ScriptCommand>& out, std::string& error) {
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    out.clear();
    while (std::getline(in, raw)) {
        // Counted before blank lines and comments are skipped, so errors give the line's place in
        // the file.
        ++number;
        std::string line = trim(raw);
        if (line.empty() || line[0] == '#') continue;
        auto space = line.find_first_of(" \t");
        std::string word = line.substr(0, space);
        // Blanks inside the rest are kept: "tap New Game" names the object "New Game".
        std::string rest = space == std::string::npos ? "" : trim(line.substr(space));
        ScriptCommand cmd{ScriptCommand::Kind::State, 0, {}, number};
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        };
        if (word == "wait") {
            cmd.kind = ScriptCommand::Kind::Wait;
            if (!parseSeconds(rest, cmd.seconds)) return fail("'wait' takes a number of seconds");
        } else if (word == "tap") {
            cmd.kind = ScriptCommand::Kind::Tap;
            if (rest.empty()) return fail("'tap' takes the name of a screen object");
            cmd.name = rest;
        } else if (word == "back" || word == "state" || word == "quit") {
            if (!rest.empty()) return fail("'" + word + "' takes nothing after it");
            cmd.kind = word == "back"    ? ScriptCommand::Kind::Back
                       : word == "state" ? ScriptCommand::Kind::State
                                         : ScriptCommand::Kind::Quit;
        } else {
            return fail("unknown command '" + quotable(word) + "'");
        }
        out.push_back(cmd);
    }
    return true;
}
