#include "transcript.hpp"

#include <cmath>

namespace {
using Json = nlohmann::ordered_json;

std::string dumped(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}
}  // namespace

void Transcript::appendTime(std::string& out, double t) {
    // Microseconds are finer than any frame and keep the numbers short and stable.
    const double rounded = std::round(t * 1e6) / 1e6;
    if (!std::isfinite(rounded)) {
        out += dumped(Json(rounded));
        return;
    }
    // The library's own number writer, without building a value to write.
    char digits[64];
    const char* end = nlohmann::detail::to_chars(digits, digits + sizeof digits, rounded);
    out.append(digits, static_cast<std::size_t>(end - digits));
}

void Transcript::appendText(std::string& out, std::string_view text) {
    for (unsigned char c : text) {
        if (c >= 0x80) {
            // Beyond ASCII the library checks the UTF-8 and replaces what is broken.
            out += dumped(Json(std::string(text)));
            return;
        }
    }
    static const char* hex = "0123456789abcdef";
    out += '"';
    for (unsigned char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += hex[c >> 4];
                    out += hex[c & 15];
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
}

void Transcript::begin(double t, const char* kind) {
    line_.assign("{\"t\":");
    appendTime(line_, t);
    line_ += ",\"kind\":";
    appendText(line_, kind);
}

void Transcript::finish() {
    line_ += "}\n";
    out_.write(line_.data(), static_cast<std::streamsize>(line_.size()));
}

void Transcript::record(double t, const char* kind, const Json& fields) {
    if (fields.is_object() && (fields.contains("t") || fields.contains("kind"))) {
        // Such a field takes the place of the line's own; the library sorts that out.
        Json line;
        line["t"] = std::round(t * 1e6) / 1e6;
        line["kind"] = kind;
        for (auto& [k, v] : fields.items()) line[k] = v;
        line_ = dumped(line);
        line_ += '\n';
        out_.write(line_.data(), static_cast<std::streamsize>(line_.size()));
        return;
    }
    begin(t, kind);
    if (fields.is_object()) {
        for (auto& [k, v] : fields.items()) {
            line_ += ',';
            appendText(line_, k);
            line_ += ':';
            if (v.is_string())
                appendText(line_, v.get_ref<const std::string&>());
            else
                line_ += dumped(v);
        }
    }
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
