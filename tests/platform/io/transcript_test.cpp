#include "platform/io/transcript.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <sstream>

namespace test {
namespace {

using Json = nlohmann::ordered_json;

// A transcript line as the JSON library writes it: what the transcript's own writer must match
// byte for byte.
std::string libraryLine(double t, const char* kind, const Json& fields) {
    Json line;
    line["t"] = std::round(t * 1e6) / 1e6;
    line["kind"] = kind;
    if (fields.is_object())
        for (auto& [k, v] : fields.items()) line[k] = v;
    return line.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string written(double t, const char* kind, const Json& fields) {
    std::ostringstream out;
    Transcript(out).record(t, kind, fields);
    return out.str();
}

TEST(Transcript, RecordsAreTheLinesTheLibraryWouldWrite) {
    const Json params = Json::array({Json::array({"Action", "EasySelected"})});
    const std::pair<const char*, Json> cases[] = {
        {"quit", Json()},
        {"scene", Json{{"name", "Main Menu"}}},
        {"event", Json{{"name", "Launched"}, {"params", params}}},
        {"state", Json{{"scene", "Ludo"}, {"dice", 6}, {"rollable", false}, {"steps", {{"RED", {0, 57}}}}}},
        {"ad", Json{{"call", "banner"}, {"position", "bottom"}, {"tag", "LudoBanner"}}},
        // Fields named like the line's own take their place.
        {"odd", Json{{"x", 1}, {"kind", "other"}, {"t", 3}}},
    };
    for (const auto& [kind, fields] : cases)
        EXPECT_EQ(written(12.516667, kind, fields), libraryLine(12.516667, kind, fields)) << kind;

    // One-text records, plain or needing escapes in any of their three texts.
    const std::array<const char*, 3> texts[] = {
        {"sound", "cue", "dice"},
        {"log", "text", "said \"hi\"\n"},
        {"log", "text", "caf\xc3\xa9 \xff"},
        {"odd\tkind", "key\\", ""},
        {"", "", "plain"},
    };
    for (const auto& [kind, key, value] : texts) {
        std::ostringstream out;
        Transcript(out).recordText(0.016667, kind, key, value);
        EXPECT_EQ(out.str(), libraryLine(0.016667, kind, Json{{key, value}}))
            << kind << " " << key << " " << value;
    }
}

}  // namespace
}  // namespace test
