#include "transcript.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "json_text.hpp"

namespace {
using Json = nlohmann::ordered_json;

std::string dumped(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Writes the time m microseconds, m = round(t * 1e6), the way the library's number writer would,
// when that is sure without running it. The library writes the shortest digits that lie inside
// the double's rounding interval (narrowed by its arithmetic's error, a few parts in a thousand
// of the half-gap at most). Below 2^30 the doubles are packed far closer than a microsecond, so
// the plain decimal of m is the only short candidate; it is the library's answer whenever it lies
// inside the interval by a clear margin, checked exactly from d * 1e6 - m (a multiple of the
// double's gap small enough to be exact). Times under a thousandth (written with an exponent),
// beyond 2^30 and near an interval's edge are left to the library.
bool appendMicros(std::string& out, double rounded, double micros) {
    if (!(rounded >= 1e-3 && rounded < 1073741824.0)) return false;
    const double gapBelow = rounded - std::nextafter(rounded, 0.0);  // never more than the gap above
    const double residual = std::fma(rounded, 1e6, -micros);          // exactly 1e6 * (d - m / 1e6)
    if (std::fabs(residual) > gapBelow * 1e6 * (15.0 / 32.0)) return false;
    const auto m = static_cast<std::uint64_t>(micros);
    std::uint64_t whole = m / 1000000;
    std::uint64_t part = m % 1000000;
    char text[32];
    char* end = text + sizeof text;
    char* p = end;
    if (part == 0) {
        *--p = '0';
    } else {
        int places = 6;
        while (part % 10 == 0) part /= 10, --places;
        while (places-- > 0) *--p = static_cast<char>('0' + part % 10), part /= 10;
    }
    *--p = '.';
    do *--p = static_cast<char>('0' + whole % 10), whole /= 10;
    while (whole != 0);
    out.append(p, static_cast<std::size_t>(end - p));
    return true;
}


// Appends the pieces in one step: the line grows at most once.
void appendPieces(std::string& out, std::initializer_list<std::string_view> pieces) {
    std::size_t at = out.size(), length = at;
    for (std::string_view p : pieces) length += p.size();
    out.resize(length);
    for (std::string_view p : pieces) {
        if (p.empty()) continue;  // an empty view may point nowhere
        std::memcpy(out.data() + at, p.data(), p.size());
        at += p.size();
    }
}
}  // namespace

void Transcript::appendTime(std::string& out, double t) {
    // Microseconds are finer than any frame and keep the numbers short and stable.
    const double micros = std::round(t * 1e6);
    const double rounded = micros / 1e6;
    if (appendMicros(out, rounded, micros)) return;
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
    // Most texts need no escapes: copied whole.
    if (writtenAsItIs(text)) {
        appendPieces(out, {"\"", text, "\""});
        return;
    }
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
    if (writtenAsItIs(kind)) {
        appendPieces(line_, {",\"kind\":\"", kind, "\""});
    } else {
        line_ += ",\"kind\":";
        appendText(line_, kind);
    }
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
    const std::string_view k(key);
    if (writtenAsItIs(k) && writtenAsItIs(value)) {
        // The usual case: the rest of the line in one step.
        appendPieces(line_, {",\"", k, "\":\"", value, "\"}\n"});
        out_.write(line_.data(), static_cast<std::streamsize>(line_.size()));
        return;
    }
    line_ += ',';
    appendText(line_, k);
    line_ += ':';
    appendText(line_, value);
    finish();
}
