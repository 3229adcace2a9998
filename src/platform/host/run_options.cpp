/*
 * Turns a command line or a page's query into start options, with the number and dice readers
 * shared by both. Each of the two stops at the first refused value. The command line is written
 * straight into its output, so a refusal leaves earlier options set there, while the query fills a
 * local copy that is handed over only when every parameter was accepted.
 */
#include "platform/host/run_options.hpp"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <sstream>

bool runopts::parseUnsigned(const std::string& s, unsigned long long max, unsigned long long& out) {
    // Twenty digits hold the largest 64-bit value, 18446744073709551615. Leading zeros count
    // towards the limit.
    if (s.empty() || s.size() > 20) return false;
    // strtoull alone would skip leading spaces, take a sign and stop quietly at a stray character;
    // this refuses "-1", "+5" and "12a".
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    // strtoull sets errno on overflow but never clears it, so an older error would refuse a good
    // number. Twenty nines pass the length test and are caught this way.
    errno = 0;
    out = std::strtoull(s.c_str(), nullptr, 10);
    return errno == 0 && out <= max;
}

bool runopts::parseDice(const std::string& list, std::vector<int>& out, std::string& error) {
    std::stringstream ss(list);
    std::string item;
    out.clear();
    while (std::getline(ss, item, ',')) {
        unsigned long long v = 0;
        // An empty item, as in "6,,3", has no digits and is refused here too.
        if (!parseUnsigned(item, 1000, v) || v < 1 || v > 6) {
            error = "'" + item + "' is not a die value from 1 to 6";
            return false;
        }
        out.push_back(static_cast<int>(v));
    }
    // getline gives no empty item after a final comma, so "6,3," would otherwise pass as 6 and 3.
    // An empty list leaves out empty, which also keeps back() from being called on an empty
    // string.
    if (out.empty() || list.back() == ',') {
        error = "expects a comma-separated list of values from 1 to 6";
        return false;
    }
    return true;
}

bool parseCommandLine(int argc, char** argv, bool headless, CommandLine& o, std::string& error) {
    bool haveScript = false;
    // SessionOptions starts with seed 1; clearing it makes the session draw its own unless --seed
    // follows.
    o.session.seed.reset();
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument whatever it looks like and moves i past it: in "--seed
        // --autoplay" the second word is read as the seed, and refused.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return (error = a + ": needs a value", false);
            out = argv[++i];
            return true;
        };
        std::string v;
        unsigned long long n = 0;
        if (a == "--headless" && headless) {
            continue;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return false;
            if (o.dataDir.empty()) return (error = "--data-dir: needs a folder", false);
        } else if (a == "--seed") {
            if (!value(v)) return false;
            if (!runopts::parseUnsigned(v, ~0ULL, n))
                return (error = "--seed: '" + v + "' is not a whole number", false);
            o.session.seed = n;
        } else if (a == "--dice") {
            if (!value(v)) return false;
            // parseDice clears the list first, so a repeated --dice replaces the earlier values.
            if (!runopts::parseDice(v, o.session.dice, error)) return (error = "--dice: " + error, false);
        } else if (a == "--scene") {
            if (!value(o.session.scene)) return false;
            if (o.session.scene.empty()) return (error = "--scene: needs a scene name", false);
        } else if (a == "--autoplay") {
            o.session.autoplay = true;
        } else if (a == "--fps" && headless) {
            if (!value(v)) return false;
            if (!runopts::parseUnsigned(v, 1000, n) || n < 1)
                return (error = "--fps: '" + v + "' is not a frame rate from 1 to 1000", false);
            o.session.fps = static_cast<int>(n);
        } else if (a == "--frame-by-frame" && headless) {
            o.session.frameByFrame = true;
        } else if (!headless || (a.size() > 1 && a[0] == '-')) {
            // The window takes no script, so any argument left over ends here, --fps included. In
            // a headless run a lone "-" is too short to match and goes on as the script name.
            return (error = "unknown option '" + a + "'", false);
        } else {
            // A flag is needed because "-" is both the default script and one that can be given.
            if (haveScript) return (error = "more than one script given ('" + a + "')", false);
            o.script = a;
            haveScript = true;
        }
    }
    return true;
}

namespace {
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Form decoding: '+' is a space, %XX a byte; a broken escape is kept as it stands.
std::string decodeComponent(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0) {
            // "%41" gives 4 * 16 + 1 = 65, the letter A; the two digits are then skipped.
            out += static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
            i += 2;
        } else {
            // Only this one character is copied, so for "%G1" the "G" and "1" follow on the next
            // passes and the text comes out unchanged.
            out += s[i];
        }
    }
    return out;
}

// A flag given bare (?autoplay) or as 1/true is on; 0/false is off.
bool readFlag(const std::string& name, const std::string& value, bool& out, std::string& error) {
    if (value.empty() || value == "1" || value == "true") return (out = true, true);
    if (value == "0" || value == "false") return (out = false, true);
    error = name + ": '" + value + "' is not 1 or 0";
    return false;
}
}  // namespace

bool parsePageQuery(const std::string& query, PageOptions& out, std::string& error) {
    PageOptions o;
    std::string q = !query.empty() && query[0] == '?' ? query.substr(1) : query;
    std::stringstream ss(q);
    std::string pair;
    while (std::getline(ss, pair, '&')) {
        if (pair.empty()) continue;
        // Split before decoding, so that an escaped "&" or "=" (%26, %3D) stays inside its value.
        // Without "=", substr(0, npos) takes the whole pair as the name.
        auto eq = pair.find('=');
        std::string name = decodeComponent(pair.substr(0, eq));
        std::string value = eq == std::string::npos ? "" : decodeComponent(pair.substr(eq + 1));
        if (name == "seed") {
            unsigned long long n = 0;
            if (!runopts::parseUnsigned(value, ~0ULL, n))
                return (error = "seed: '" + value + "' is not a whole number", false);
            o.seed = n;
        } else if (name == "dice") {
            std::string why;
            if (!runopts::parseDice(value, o.dice, why)) return (error = "dice: " + why, false);
        } else if (name == "scene") {
            if (value.empty()) return (error = "scene: needs a scene name", false);
            // The name becomes a file name under the scenes folder: from an address, only plain
            // names are taken, never a path.
            for (char c : value)
                if (!std::isalnum(static_cast<unsigned char>(c)) && c != ' ' && c != '-' && c != '_')
                    return (error = "scene: '" + value + "' is not a scene name", false);
            // The check above saw the decoded text, so a slash written as %2F is refused as well.
            o.scene = value;
        } else if (name == "autoplay") {
            if (!readFlag(name, value, o.autoplay, error)) return false;
        } else if (name == "transcript") {
            if (!readFlag(name, value, o.transcript, error)) return false;
        }
    }
    out = std::move(o);
    return true;
}
