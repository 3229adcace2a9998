#include "platform/transcript.hpp"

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

TEST(Transcript, TimesAreWrittenAsTheLibraryWritesThem) {
    std::vector<double> times = {0, 1e-7, 4e-7, 5e-7, 1e-6, 9.9999e-4, 1e-3, 0.1, 0.5, 1, 2.5, 59.999999,
                                 86400, 999999999.999999, 1e9, 3e10, 1e16, -0.25, -1e-3};
    // Every frame of an hour at the usual rates, and of a minute at the fastest.
    for (int fps : {1, 10, 24, 30, 60, 144})
        for (int f = 0; f <= fps * 3600; f += (fps > 30 ? 7 : 1)) times.push_back(static_cast<double>(f) / fps);
    for (int f = 0; f <= 60000; ++f) times.push_back(f / 1000.0);
    // Every frame rate a run may ask for, over stretches at the start, at a day and at a year.
    for (int fps = 1; fps <= 1000; ++fps)
        for (double from : {0.0, 86400.0, 31536000.0})
            for (int f = 0; f < 500; ++f) times.push_back((from * fps + f) / fps);
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> any(0, 1e5);
    for (int i = 0; i < 20000; ++i) times.push_back(any(rng));
    for (double t : times) {
        std::string mine;
        Transcript::appendTime(mine, t);
        ASSERT_EQ(mine, Json(std::round(t * 1e6) / 1e6).dump()) << "t = " << t;
    }
}

TEST(Transcript, TextsAreEscapedAsTheLibraryEscapesThem) {
    const std::string cases[] = {
        "", "plain", "quote \" and backslash \\", "tab\tnew line\nreturn\r", "\b\f",
        std::string("nul \0 inside", 12), "\x01\x1f\x7f", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb2",
        "broken \xc3 tail", "\xff\xfe", "over long \xc0\xaf", "cut \xe2\x82",
    };
    for (const std::string& text : cases) {
        std::string mine;
        Transcript::appendText(mine, text);
        EXPECT_EQ(mine, Json(text).dump(-1, ' ', false, Json::error_handler_t::replace)) << text;
    }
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
        {"sound", "cue", "dice"}, {"log", "text", "said \"hi\"\n"}, {"log", "text", "caf\xc3\xa9 \xff"},
        {"odd\tkind", "key\\", ""}, {"", "", "plain"},
    };
    for (const auto& [kind, key, value] : texts) {
        std::ostringstream out;
        Transcript(out).recordText(0.016667, kind, key, value);
        EXPECT_EQ(out.str(), libraryLine(0.016667, kind, Json{{key, value}})) << kind << " " << key << " " << value;
    }
}

}  // namespace
}  // namespace test
