// The whole game on a data folder that is full, or mounted read-only: it plays on, says so once
// for each file it cannot keep, and the remembered level is not lost.
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/io/settings_store.hpp"
#include "support/files.hpp"
#include "support/session.hpp"

namespace test {
namespace {

// A data folder on a small filesystem of its own (as root), with a level remembered from an
// earlier run, and the push folders an earlier run made.
class SmallDataDisk : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount a small tmpfs";
        if (::mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=256k,mode=0700") != 0)
            GTEST_SKIP() << "cannot mount a tmpfs here";
        mounted = true;
        std::ofstream(dir.file("settings.json"))
            << R"({"AILevel": "hard", "DeviceId": "0123456789abcdef0123456789abcdef"})";
        std::filesystem::create_directories(dir.file("push/inbox"));
        std::filesystem::create_directories(dir.file("push/rejected"));
    }
    void TearDown() override {
        if (mounted) ::umount2(dir.path().c_str(), MNT_DETACH);
    }
    void fill() {
        std::ofstream filler(dir.file("filler"), std::ios::binary);
        const std::string block(4096, 'f');
        while (filler.write(block.data(), block.size())) {}
    }
    void makeReadOnly() {
        ASSERT_EQ(::mount(nullptr, dir.path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    }
    std::string storedLevel() {
        std::map<std::string, std::string> values;
        EXPECT_TRUE(FileSettingsStore::parse(slurp(dir.file("settings.json")), values));
        return values["AILevel"];
    }

    // Starts with the remembered level, picks another (which cannot be kept), plays a computer
    // match for a few minutes with autoplay, goes back to the menu and plays again.
    void playThrough(Session& s) {
        s.tap("AdSplash");
        s.wait(0.5);
        EXPECT_EQ(s.state()["levelSelected"], "hard") << "the remembered level was read";
        s.tap("vsAISelect");
        s.tap("AIEasySelect");
        EXPECT_EQ(s.state()["levelSelected"], "easy") << "kept for this run";
        s.tap("two_player_AI");
        s.wait(240);
        const auto board = s.state();
        EXPECT_EQ(board["scene"], "Ludo");
        EXPECT_GT(s.sounds().size(), 20u) << "the match went on";
        s.runtime().loadScene("Main Menu");
        s.wait(1);
        EXPECT_EQ(s.state()["levelSelected"], "easy");
        s.tap("vsAISelect");
        s.tap("AIMediumSelect");
        s.tap("three_player_AI");
        s.wait(60);
    }

    // Lines that speak of something not kept; each may come once.
    static std::vector<std::string> complaints(Session& s) {
        std::vector<std::string> out;
        for (const std::string& line : s.logs())
            if (line.find("could not") != std::string::npos || line.find("cannot") != std::string::npos)
                out.push_back(line);
        return out;
    }
    static void expectEachOnce(const std::vector<std::string>& lines) {
        std::map<std::string, int> seen;
        for (const std::string& l : lines) EXPECT_EQ(++seen[l], 1) << "said twice: " << l;
    }

    TempDir dir;
    bool mounted = false;
};

TEST_F(SmallDataDisk, AFullDiskTheGamePlaysOnSaysSoOnceAndKeepsTheRememberedLevel) {
    fill();
    {
        Session::Options o;
        o.dataDir = dir.path();
        o.autoplay = true;
        Session s(o);
        playThrough(s);
        const auto lines = complaints(s);
        expectEachOnce(lines);
        ASSERT_FALSE(lines.empty());
        int aboutSettings = 0;
        for (const std::string& l : lines) aboutSettings += l.rfind("settings: could not save", 0) == 0;
        EXPECT_EQ(aboutSettings, 1);
    }
    EXPECT_EQ(storedLevel(), "hard") << "the last saved level is not lost";
    // With room again, the next choice is kept.
    std::filesystem::remove(dir.file("filler"));
    Session s([&] {
        Session::Options o;
        o.dataDir = dir.path();
        return o;
    }());
    s.tap("AdSplash");
    s.tap("vsAISelect");
    s.tap("AIMediumSelect");
    EXPECT_EQ(complaints(s), std::vector<std::string>{});
    EXPECT_EQ(storedLevel(), "medium");
}

TEST_F(SmallDataDisk, AReadOnlyDataFolderTheGamePlaysOnSaysSoOnceAndKeepsTheRememberedLevel) {
    makeReadOnly();
    Session::Options o;
    o.dataDir = dir.path();
    o.autoplay = true;
    Session s(o);
    playThrough(s);
    const auto lines = complaints(s);
    expectEachOnce(lines);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(storedLevel(), "hard");
}

}  // namespace
}  // namespace test
