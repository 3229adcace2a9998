#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/game_session.hpp"

// Reading the values every backend takes at start (the seed, the die list, ...) the same way,
// whether they come from a command line or from a page's address.
namespace runopts {
// A whole number of decimal digits no larger than `max`.
bool parseUnsigned(const std::string& text, unsigned long long max, unsigned long long& out);
// A comma-separated list of die values from 1 to 6; `error` says what is wrong otherwise.
bool parseDice(const std::string& list, std::vector<int>& out, std::string& error);
}  // namespace runopts

// What the program's command line asks for: `ludo [--headless] [OPTIONS] [SCRIPT]`.
struct CommandLine {
    SessionOptions session;
    std::string dataDir;       // --data-dir; empty: the backend's own folder
    std::string script = "-";  // headless: the script file, "-" for standard input
};

// Reads the options of a headless run (--data-dir, --seed, --dice, --scene, --fps, --autoplay,
// --frame-by-frame and one script) or of the window (the first five but --fps); false with
// `error` naming the option when one is refused. Without --seed the session draws one.
bool parseCommandLine(int argc, char** argv, bool headless, CommandLine& out, std::string& error);

// What a page's address may ask of the web build: ?seed=1&dice=6,3&scene=Runtime%20Demo&autoplay
// &transcript. Unknown parameters are left alone (addresses pick up tracking parameters).
struct PageOptions {
    std::optional<std::uint64_t> seed;  // none: the session draws one
    std::vector<int> dice;
    std::string scene;        // empty: the game's first scene
    bool autoplay = false;    // stand in for every person, as the headless run's --autoplay
    bool transcript = false;  // keep the headless run's records for the page to read
};

// Reads a query string (with or without its leading '?'); false with `error` naming the
// parameter when a value is refused, as the headless run refuses a bad option.
bool parsePageQuery(const std::string& query, PageOptions& out, std::string& error);
