#include "platform/io/transcript.hpp"

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

using Json = nlohmann::ordered_json;

namespace {
// Texts from outside the game that are not UTF-8 are written with replacement characters rather
// than refused.
void append(std::string& line, const Json& value) {
    line += value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// A text between quotes: printable ASCII without quotes or backslashes is written as it is (as
// the library would), anything else as the library escapes it.
void appendText(std::string& line, std::string_view text) {
    for (unsigned char c : text)
        if (c < 0x20 || c >= 0x7f || c == '"' || c == '\\') return append(line, Json(text));
    line += '"';
    line += text;
    line += '"';
}
}  // namespace

void Transcript::begin(double t) {
    // Microseconds are finer than any frame and keep the numbers short and stable.
    // The records of one frame share their time: it is written out once.
    if (t != timeOfText_) {
        timeOfText_ = t;
        timeText_.clear();
        append(timeText_, Json(std::round(t * 1e6) / 1e6));
    }
    line_ = "{\"t\":";
    line_ += timeText_;
}

void Transcript::begin(double t, const char* kind) {
    begin(t);
    line_ += ",\"kind\":";
    appendText(line_, kind);
}

void Transcript::field(std::string_view key, const Json& value) {
    line_ += ',';
    appendText(line_, key);
    line_ += ':';
    if (value.is_string())
        appendText(line_, value.get_ref<const std::string&>());
    else
        append(line_, value);
}

void Transcript::finish() {
    line_ += "}\n";
    out_ << line_;
}

void Transcript::record(double t, const char* kind) {
    begin(t, kind);
    finish();
}

void Transcript::record(double t, const char* kind, const Json& fields) {
    if (fields.is_object() && (fields.contains("t") || fields.contains("kind"))) {
        // A field named like the line's own takes its place; the library sorts that out.
        Json line;
        line["t"] = std::round(t * 1e6) / 1e6;
        line["kind"] = kind;
        for (auto& [k, v] : fields.items()) line[k] = v;
        line_.clear();
        append(line_, line);
        line_ += '\n';
        out_ << line_;
        return;
    }
    begin(t, kind);
    if (fields.is_object())
        for (auto& [k, v] : fields.items()) field(k, v);
    finish();
}

void Transcript::recordText(double t, const char* kind, const char* key, std::string_view value) {
    begin(t, kind);
    line_ += ',';
    appendText(line_, key);
    line_ += ':';
    appendText(line_, value);
    finish();
}

std::string Transcript::madeText(const char* kind, const char* key, std::string_view value) {
    std::string made = ",\"kind\":";
    appendText(made, kind);
    made += ',';
    appendText(made, key);
    made += ':';
    appendText(made, value);
    made += "}\n";
    return made;
}

void Transcript::recordMade(double t, std::string_view made) {
    begin(t);
    line_ += made;
    out_ << line_;
}
