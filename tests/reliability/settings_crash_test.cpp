// The settings store under a process killed mid-write, a full disk and a read-only folder: the
// store afterwards holds the old value or the new one, never garbage or nothing.
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <set>

#include "platform/io/dev_log.hpp"
#include "platform/io/settings_store.hpp"
#include "support/session.hpp"

namespace test {
namespace {

// The seeded level plus the two the child writes; any other reading after a kill counts as garbage
// or loss.
const std::set<std::string> kLevels = {"easy", "medium", "hard"};

TEST(SettingsCrash, KilledMidWriteLeavesTheOldOrTheNewValue) {
    TempDir dir;
    const std::string path = dir.file("settings.json");
    DevLog quiet;
    quiet.toStderr = false;
    {
        FileSettingsStore store(path, quiet);
        // Saved before the first fork, so a kill that lands ahead of the child's first level write
        // still leaves a level to find.
        store.setString("AILevel", "easy");
    }
    std::mt19937 rng(12345);
    int kills = 0;
    for (int round = 0; round < 150; ++round) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        // The child never leaves its branch: its loop has no exit, so only SIGKILL ends it and no
        // test code below runs twice.
        pid_t child = ::fork();
        if (child == 0) {
            ::close(ready[0]);
            DevLog log;
            log.toStderr = false;
            FileSettingsStore store(path, log);
            // A long value makes each write take a while, so kills land inside writes.
            const std::string padding(20000, 'x');
            ::write(ready[1], "g", 1);
            for (unsigned i = 0;; ++i) {
                store.setString("Padding", padding);
                // Round i = 0 writes medium, i = 1 hard, and so on, so successive level writes
                // always differ.
                store.setString("AILevel", i % 2 ? "hard" : "medium");
            }
        }
        ::close(ready[1]);
        char go;
        // Blocks until the child has opened its store. The parent has closed its own write end by
        // now, so a child that dies early gives end of file and a failed assertion, not a hang.
        ASSERT_EQ(::read(ready[0], &go, 1), 1);
        ::close(ready[0]);
        // Let it write for a moment of real time, a different moment each round.
        ::usleep(std::uniform_int_distribution<int>(0, 3000)(rng));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // Adds 1 only if a signal ended the child; one that exited by itself adds 0 and the total
        // falls short of 150.
        kills += WIFSIGNALED(status);
        DevLog log;
        std::vector<std::string> lines;
        log.toStderr = false;
        log.listener = [&](std::string_view l) { lines.emplace_back(l); };
        FileSettingsStore after(path, log);
        // The streamed message is evaluated only on failure, so front() is never called on an
        // empty vector.
        ASSERT_TRUE(lines.empty()) << "round " << round << ": " << lines.front();
        ASSERT_TRUE(kLevels.count(after.getString("AILevel"))) << "round " << round;
    }
    EXPECT_EQ(kills, 150);
}

// A small filesystem of our own, as root: full, or mounted read-only.
class SmallDisk : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount a small tmpfs";
        if (::mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=64k,mode=0700") != 0)
            GTEST_SKIP() << "cannot mount a tmpfs here";
        mounted = true;
    }
    void TearDown() override {
        // A skipped SetUp leaves mounted false, so nothing is unmounted. MNT_DETACH takes the
        // mount away even if a file on it is still open.
        if (mounted) ::umount2(dir.path().c_str(), MNT_DETACH);
    }
    TempDir dir;
    bool mounted = false;
};

TEST_F(SmallDisk, FullDiskKeepsTheRememberedLevel) {
    const std::string path = dir.file("settings.json");
    DevLog log;
    std::vector<std::string> lines;
    log.toStderr = false;
    log.listener = [&](std::string_view l) { lines.emplace_back(l); };
    FileSettingsStore store(path, log);
    store.setString("AILevel", "hard");
    // Fill the disk to the last byte.
    {
        std::ofstream filler(dir.file("filler"), std::ios::binary);
        std::string block(4096, 'f');
        // The stream turns false at the first write the full disk refuses, which ends the loop.
        while (filler.write(block.data(), block.size())) {}
    }
    store.setString("AILevel", "medium");
    store.setString("AILevel", "easy");
    EXPECT_FALSE(store.saved());
    EXPECT_EQ(store.getString("AILevel"), "easy") << "kept for this run";
    // Two saves failed, medium then easy, yet one line was logged.
    EXPECT_EQ(lines.size(), 1u) << "said once";
    FileSettingsStore reread(path, log);
    EXPECT_EQ(reread.getString("AILevel"), "hard") << "the last saved value is not lost";
    std::remove(dir.file("filler").c_str());
    // The store already holds easy in memory, so saved() turning true shows that an equal value is
    // still written after a failed save.
    store.setString("AILevel", "easy");
    EXPECT_TRUE(store.saved());
}

TEST_F(SmallDisk, ReadOnlyFolderKeepsTheRememberedLevel) {
    const std::string path = dir.file("settings.json");
    DevLog log;
    std::vector<std::string> lines;
    log.toStderr = false;
    log.listener = [&](std::string_view l) { lines.emplace_back(l); };
    {
        FileSettingsStore store(path, log);
        store.setString("AILevel", "medium");
    }
    // Remounts in place, so the medium saved above stays readable while new writes are refused.
    ASSERT_EQ(::mount(nullptr, dir.path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    FileSettingsStore store(path, log);
    EXPECT_EQ(store.getString("AILevel"), "medium");
    store.setString("AILevel", "hard");
    EXPECT_FALSE(store.saved());
    // The count covers opening the store on the read-only mount as well as the refused save.
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_EQ(FileSettingsStore(path, log).getString("AILevel"), "medium");
}

}  // namespace
}  // namespace test
