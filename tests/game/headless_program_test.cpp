/*
 * Runs the game through runLudo with an option list and a script, and judges it from outside by
 * its exit status, stdout and stderr. The tests cover refusals before the run, a transcript that
 * repeats, and a first scene that cannot be found. Every run is given a data folder from a
 * TempDir, so nothing is shared between runs.
 */
#include "support/session.hpp"

namespace test {
namespace {

// Refused before anything runs: a message naming the option or line, exit status 2, no transcript.
TEST(HeadlessRun, RefusesBadOptionsAndScriptsBeforeRunning) {
    struct Case {
        std::vector<std::string> args;
        std::string script, expected;
    };
    TempDir dir;
    const Case cases[] = {
        {{"--headless", "--frobnicate"}, "", "unknown option '--frobnicate'"},
        {{"--headless", "--dice", "3,7"}, "", "--dice: '7' is not a die value from 1 to 6"},
        {{"--headless", "--dice", "0"}, "", "--dice: '0' is not a die value from 1 to 6"},
        {{"--headless", "--seed", "x1"}, "", "--seed: 'x1' is not a whole number"},
        {{"--headless", "--fps", "0"}, "", "--fps"},
        {{"--headless", "--scene"}, "", "--scene: needs a value"},
        {{"--headless", "-"}, "wait 1\njump 3\n", "line 2: unknown command 'jump'"},
        {{"--headless", "-"}, "wait soon\n", "line 1: 'wait' takes a number of seconds"},
        {{"--headless", "-"}, "# fine\n\ntap\n", "line 3: 'tap' takes the name"},
        {{"--headless", "-"}, "state now\n", "line 1: 'state' takes nothing after it"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        // The common options go in right after --headless, so the case's own arguments stay last.
        // The case ending in a bare --scene depends on this: anything placed after it would be
        // taken as its value.
        args.insert(args.begin() + 1, {"--data-dir", dir.path(), "--scene", "Runtime Demo"});
        ProgramResult r = runLudo(args, c.script);
        EXPECT_EQ(r.status, 2) << c.expected;
        EXPECT_EQ(r.out, "") << c.expected;
        EXPECT_NE(r.err.find(c.expected), std::string::npos) << "stderr: " << r.err;
    }
}

TEST(HeadlessRun, SameSeedAndScriptGiveTheSameTranscript) {
    const std::string script = "wait 2\ntap Launch\nwait 7\nstate\nback\nquit\nwait 3\n";
    std::string first;
    for (int run = 0; run < 2; ++run) {
        // A new folder for each run keeps anything the first run stored from reaching the second.
        TempDir dir;
        ProgramResult r = runLudo(
            {"--headless", "--data-dir", dir.path(), "--seed", "1", "--scene", "Runtime Demo"}, script);
        ASSERT_EQ(r.status, 0) << r.err;
        if (run == 0)
            first = r.out;
        else
            EXPECT_EQ(r.out, first);
    }
    // Two empty or cut-off transcripts would also be equal, so these checks show that the run got
    // as far as the tap's effect and the quit.
    EXPECT_NE(first.find("\"kind\":\"quit\""), std::string::npos);
    EXPECT_NE(first.find("touches Gate"), std::string::npos);
}

TEST(HeadlessRun, PassingOverIdleFramesChangesNothingInTheTranscript) {
    // At 30 frames a second the waits are whole numbers of frames: 1.7 s is 51 and 9.3 s is 279.
    const std::string script = "wait 1.7\ntap Launch\nwait 9.3\nstate\n";
    std::string transcripts[2];
    for (int mode = 0; mode < 2; ++mode) {
        TempDir dir;
        std::vector<std::string> args = {"--headless", "--data-dir",   dir.path(), "--seed", "4",
                                         "--scene",    "Runtime Demo", "--fps",    "30"};
        if (mode == 1) args.push_back("--frame-by-frame");
        ProgramResult r = runLudo(args, script);
        ASSERT_EQ(r.status, 0) << r.err;
        transcripts[mode] = r.out;
    }
    EXPECT_EQ(transcripts[0], transcripts[1]);
}

// Unlike a bad option, this gives status 1 and puts its message on stdout.
TEST(HeadlessRun, RefusedFirstSceneEndsWithStatus1) {
    TempDir dir;
    ProgramResult r = runLudo({"--headless", "--data-dir", dir.path(), "--scene", "Nowhere"}, "");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("no such scene file"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace test
