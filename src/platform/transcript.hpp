#pragma once
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <string_view>

// The headless run's record of what happens: one JSON object a line, each with the virtual time
// `t` in seconds and its `kind`, in the order things happen.
class Transcript {
public:
    explicit Transcript(std::ostream& out) : out_(out) {}
    void record(double t, const char* kind, const nlohmann::ordered_json& fields = {});
    // The same line for a record with one text field, written without building a JSON value
    // (sounds and log lines come by the hundred in a match).
    void recordText(double t, const char* kind, const char* key, std::string_view value);

    // How a record writes its time and its texts: exactly as the JSON library would (shortest
    // form that reads back the same, invalid UTF-8 replaced), only without its detour.
    static void appendTime(std::string& out, double t);
    static void appendText(std::string& out, std::string_view text);

private:
    void begin(double t, const char* kind);
    void finish();

    std::ostream& out_;
    std::string line_;  // the line being written, kept to reuse its room
};
