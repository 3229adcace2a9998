#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/io/dev_log.hpp"
#include "platform/io/settings_store.hpp"
#include "support/files.hpp"
#include "support/temp_dir.hpp"

namespace test {
namespace {

struct Logged {
    DevLog log;
    std::vector<std::string> lines;
    Logged() {
        log.toStderr = false;
        log.listener = [this](std::string_view l) { lines.emplace_back(l); };
    }
};

TEST(SettingsStore, KeepsValuesAcrossRuns) {
    TempDir dir;
    Logged l;
    {
        FileSettingsStore store(dir.file("settings.json"), l.log);
        EXPECT_FALSE(store.hasKey("AILevel"));
        store.setString("AILevel", "hard");
        EXPECT_TRUE(store.saved());
    }
    FileSettingsStore again(dir.file("settings.json"), l.log);
    EXPECT_EQ(again.getString("AILevel"), "hard");
    EXPECT_TRUE(l.lines.empty());
    struct stat st {};
    ASSERT_EQ(::stat(dir.file("settings.json").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "readable by its owner alone";
}

// A damaged store is reported once, kept aside for a person to look at, and the game starts
// with empty settings.
TEST(SettingsStore, DamagedFileIsMovedAsideAndTheRunGoesOn) {
    const std::string goodStart = "{\"AILevel\": \"hard\", \"Devi";
    for (const std::string& damaged : {goodStart, std::string("\x01\xff garbage"), std::string("[1, 2]"),
                                       std::string("{\"AILevel\": 10}"), std::string(70000, '{')}) {
        TempDir dir;
        std::ofstream(dir.file("settings.json"), std::ios::binary) << damaged;
        Logged l;
        FileSettingsStore store(dir.file("settings.json"), l.log);
        EXPECT_FALSE(store.hasKey("AILevel"));
        ASSERT_EQ(l.lines.size(), 1u);
        EXPECT_NE(l.lines[0].find("moved aside"), std::string::npos) << l.lines[0];
        EXPECT_EQ(slurp(dir.file("settings.json.corrupt")), damaged);
        store.setString("AILevel", "easy");
        EXPECT_TRUE(store.saved());
    }
}

TEST(SettingsStore, FailedWriteKeepsTheOldFileAndTheNewValueForTheRun) {
    if (::geteuid() == 0) {
        // Root writes through folder permissions; a folder that is a file stands in for a
        // failing disk instead.
    }
    TempDir dir;
    Logged l;
    const std::string path = dir.file("settings.json");
    FileSettingsStore store(path, l.log);
    store.setString("AILevel", "medium");
    const std::string before = slurp(path);
    // The temporary file cannot be made: its name is taken by a folder.
    std::filesystem::create_directory(path + ".tmp");
    store.setString("AILevel", "hard");
    store.setString("AILevel", "easy");
    EXPECT_FALSE(store.saved());
    EXPECT_EQ(store.getString("AILevel"), "easy");
    EXPECT_EQ(slurp(path), before) << "the old value stays on disk";
    EXPECT_EQ(l.lines.size(), 1u) << "said once";
    std::filesystem::remove(path + ".tmp");
    // The value in memory already, but not on disk: written all the same.
    store.setString("AILevel", "easy");
    EXPECT_TRUE(store.saved());
    EXPECT_EQ(FileSettingsStore(path, l.log).getString("AILevel"), "easy");
    store.setString("AILevel", "hard");
    EXPECT_TRUE(store.saved());
    FileSettingsStore reread(path, l.log);
    EXPECT_EQ(reread.getString("AILevel"), "hard");
}

// The game saves its choices again whenever a menu opens: the value the file holds is not
// written again (every write replaces the file, so its identity tells).
TEST(SettingsStore, TheValueAlreadyStoredIsNotWrittenAgain) {
    TempDir dir;
    Logged l;
    const std::string path = dir.file("settings.json");
    auto fileId = [&] {
        struct stat st {};
        EXPECT_EQ(::stat(path.c_str(), &st), 0);
        return st.st_ino;
    };
    {
        FileSettingsStore store(path, l.log);
        store.setString("AILevel", "hard");
    }
    const auto first = fileId();
    FileSettingsStore store(path, l.log);
    store.setString("AILevel", "hard");
    EXPECT_EQ(fileId(), first);
    store.setString("Other", "");
    const auto second = fileId();
    EXPECT_NE(second, first) << "a new key with an empty value is a change";
    store.setString("Other", "");
    EXPECT_EQ(fileId(), second);
    store.setString("AILevel", "easy");
    EXPECT_NE(fileId(), second);
    EXPECT_EQ(FileSettingsStore(path, l.log).getString("AILevel"), "easy");
}

}  // namespace
}  // namespace test
