#include <gtest/gtest.h>

#include "support/session.hpp"

namespace test {
namespace {

// The headless clock passes at once over frames in which nothing can happen. Whole seeded
// matches played by the autoplayer, through the program itself, must leave the transcript byte
// for byte as stepping every frame does.
TEST(FastClock, WholeMatchesGiveTheTranscriptOfFrameByFrameStepping) {
    struct Case {
        const char* mode;
        const char* players;
        const char* seed;
    };
    const Case cases[] = {
        {"vsAISelect", "four_player_AI", "11"},
        {"vsFriendsSelect", "four_player", "12"},
        {"vsFriendsSelect", "two_player", "13"},
        {"vsAISelect", "three_player_AI", "14"},
    };
    for (const Case& c : cases) {
        // Forty minutes of play: a whole match and the start of the next (yes on the panel).
        const std::string script = std::string("tap AdSplash\nwait 0.5\ntap ") + c.mode + "\ntap " +
                                   c.players + "\nwait 2400\nstate\n";
        std::string transcripts[2];
        for (int mode = 0; mode < 2; ++mode) {
            TempDir dir;
            std::vector<std::string> args = {"--headless", "--data-dir", dir.path(),
                                             "--seed",     c.seed,       "--autoplay"};
            if (mode == 1) args.push_back("--frame-by-frame");
            ProgramResult r = runLudo(args, script);
            ASSERT_EQ(r.status, 0) << c.players << ": " << r.err;
            transcripts[mode] = r.out;
        }
        EXPECT_EQ(transcripts[0], transcripts[1]) << c.players << ", seed " << c.seed;
        // The match was played to its end.
        EXPECT_NE(transcripts[0].find("\"name\":\"Winner\""), std::string::npos) << c.players;
    }
}

}  // namespace
}  // namespace test
