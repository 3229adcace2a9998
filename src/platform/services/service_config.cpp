/*
 * Turns the services' JSON settings into a ServiceConfig and builds the store page's address from
 * them. Loading reads a bounded amount of the file, passes the text to the parser, and answers
 * every failure with one log line and a default configuration. The parser is strict about section
 * names, key names and value types, and stops at the first mistake. It reports through a caller's
 * error string, which the loader puts into its log line.
 */
#include "platform/services/service_config.hpp"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/io/dev_log.hpp"

namespace {
// The limit is inclusive: a file of exactly 65536 bytes is parsed, one of 65537 is refused.
constexpr std::size_t kMaxConfigSize = 64 * 1024;

using Json = nlohmann::json;

// Checks a value's type before converting it, so that a wrong type becomes an error text and not a
// JSON exception. It only borrows the error string, which must outlive it.
struct Reader {
    std::string& error;

    // The key must exist in the section, since at() throws otherwise; the parser passes only keys
    // it is iterating over.
    bool text(const Json& section, const std::string& where, const std::string& key, std::string& out) {
        const Json& v = section.at(key);
        if (!v.is_string()) return (error = "'" + where + "." + key + "' must be a text", false);
        out = v.get<std::string>();
        return true;
    }
    bool flag(const Json& section, const std::string& where, const std::string& key, bool& out) {
        const Json& v = section.at(key);
        if (!v.is_boolean()) return (error = "'" + where + "." + key + "' must be true or false", false);
        out = v.get<bool>();
        return true;
    }
};
}  // namespace

bool parseServiceConfig(std::string_view text, ServiceConfig& out, std::string& error) {
    // The last argument turns parse exceptions off: bad syntax, empty text included, yields a
    // discarded value instead.
    Json doc = Json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded()) return (error = "not valid JSON", false);
    if (!doc.is_object()) return (error = "not a JSON object", false);
    // Filled apart from `out`, so a refusal halfway leaves the caller's settings untouched. It
    // starts with the defaults, which keys absent from the text keep.
    ServiceConfig c;
    Reader r{error};
    // The JSON type keeps its members sorted by name, so with several mistakes the one reported is
    // the first by name, not by position in the file.
    for (const auto& [section, body] : doc.items()) {
        if (section != "advertising" && section != "analytics" && section != "push" && section != "store")
            return (error = "unknown section '" + section + "'", false);
        if (!body.is_object()) return (error = "'" + section + "' must be an object", false);
        for (const auto& [key, value] : body.items()) {
            (void)value;
            // Two separate failures: `known` goes false for a name no branch takes, while `ok`
            // stays false when the name matched but the value had the wrong type.
            bool ok = false, known = true;
            if (section == "advertising" && key == "enabled")
                ok = r.flag(body, section, key, c.adsEnabled);
            else if (section == "advertising" && key == "appId")
                ok = r.text(body, section, key, c.adsAppId);
            else if (section == "analytics" && key == "appId")
                ok = r.text(body, section, key, c.analyticsAppId);
            else if (section == "analytics" && key == "collectorAddress")
                ok = r.text(body, section, key, c.analyticsCollectorAddress);
            else if (section == "push" && key == "senderId")
                ok = r.text(body, section, key, c.pushSenderId);
            else if (section == "push" && key == "applicationServerKey")
                ok = r.text(body, section, key, c.pushServerKey);
            else if (section == "store" && key == "webAddress")
                ok = r.text(body, section, key, c.storeWebAddress);
            else if (section == "store" && key == "developerId")
                ok = r.text(body, section, key, c.developerId);
            else
                known = false;
            if (!known) return (error = "unknown key '" + section + "." + key + "'", false);
            // The reader has already set the error text.
            if (!ok) return false;
        }
    }
    out = c;
    return true;
}

ServiceConfig loadServiceConfig(const std::string& path, DevLog& log) {
    ServiceConfig config;
    std::string error;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot be read";
    } else {
        // Never more than one byte past the limit: a runaway file (or a device) is not read whole.
        // Read in small pieces: the file is a few hundred bytes, no buffer of the limit's size.
        std::string text;
        char piece[4096];
        // At 65536 bytes the loop runs once more with `want` at 1; if that byte arrives, the size
        // of 65537 ends the loop and marks the file as too large.
        while (text.size() <= kMaxConfigSize) {
            const std::size_t want = std::min(sizeof piece, kMaxConfigSize + 1 - text.size());
            in.read(piece, static_cast<std::streamsize>(want));
            // Append before testing the stream: the last, short read sets the fail bit yet still
            // delivers bytes, as with a 300-byte file read into the 4096-byte piece.
            text.append(piece, static_cast<std::size_t>(in.gcount()));
            if (!in) break;
        }
        // Only bad() means a read error here; the end of the file sets the eof and fail bits,
        // which is the normal way out.
        if (in.bad())
            error = "cannot be read";
        else if (text.size() > kMaxConfigSize)
            error = "larger than 64 KiB";
        else if (parseServiceConfig(text, config, error))
            return config;
    }
    log.log("services config: " + path + ": " + error + "; using the defaults");
    return ServiceConfig{};
}

// Works byte by byte, so a multi-byte UTF-8 character becomes several escapes. A space, 0x20,
// gives high digit 2 and low digit 0: "%20".
std::string percentEncode(std::string_view text) {
    static constexpr const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string storePageAddress(const ServiceConfig& config) {
    // Trailing slashes go, however many, so the joined path begins with exactly one.
    std::string base = config.storeWebAddress;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + "/store/apps/dev?id=" + percentEncode(config.developerId);
}
