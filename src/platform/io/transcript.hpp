#pragma once
#include <nlohmann/json_fwd.hpp>
#include <ostream>
#include <string>
#include <string_view>

// The headless run's record of what happens: one JSON object a line, each with the virtual time
// `t` in seconds and its `kind`, in the order things happen.
class Transcript {
public:
    explicit Transcript(std::ostream& out) : out_(out) {}
    // The JSON library stays out of this header (it is most of what a file including it
    // compiles): a record without fields has a call of its own.
    void record(double t, const char* kind);
    void record(double t, const char* kind, const nlohmann::ordered_json& fields);
    // A record with one text field ("sound" with its "cue", "log" with its "text" ...).
    void recordText(double t, const char* kind, const char* key, std::string_view value);
    // The same record made once, for one written again and again (a sound's cue): all of its
    // line after the time, for recordMade.
    static std::string madeText(const char* kind, const char* key, std::string_view value);
    void recordMade(double t, std::string_view made);

private:
    // A line is written piece by piece, each value as the JSON library writes it.
    void begin(double t);
    void begin(double t, const char* kind);
    void field(std::string_view key, const nlohmann::ordered_json& value);
    void finish();

    std::ostream& out_;
    std::string line_;
    double timeOfText_ = -1;
    std::string timeText_;
};
