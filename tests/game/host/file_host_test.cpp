#include "platform/host/file_host.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/io/dev_log.hpp"
#include "platform/services/analytics_queue.hpp"
#include "support/session.hpp"

namespace {

struct FolderHost : FileHost {
    explicit FolderHost(std::string dir) { keepFilesIn(std::move(dir)); }
    AudioBackend& audio() override { return quiet.audio(); }
    void openUrl(const std::string&, DevLog&) override {}
    QuietHost quiet;
};

// Every store a host that keeps files hands out lands in its data folder under its one name;
// with no folder, nothing is written anywhere (a store in memory, no queue, no inbox).
TEST(FileHost, EachStoreIsItsFileInTheDataFolderAndWithoutOneNothingIsKept) {
    test::TempDir dir;
    DevLog log;
    log.toStderr = false;
    FolderHost files(dir.path());
    files.settingsStore(log)->setString("k", "v");
    std::string error;
    ASSERT_TRUE(files.savedMatchSlot()->write("{}", error)) << error;
    ASSERT_TRUE(files.analyticsQueue()->append("{\"name\":\"x\"}\n", error)) << error;
    for (const char* name : {"settings.json", "match.json", "analytics.jsonl"})
        EXPECT_TRUE(std::filesystem::exists(dir.path() + "/" + name)) << name;
    EXPECT_EQ(files.pushFolder(), dir.path() + "/push");

    // Without a folder the names are not joined to an empty one ("/settings.json").
    FolderHost none("");
    EXPECT_NE(dynamic_cast<MemorySettingsStore*>(none.settingsStore(log).get()), nullptr);
    EXPECT_NE(dynamic_cast<MemorySaveSlot*>(none.savedMatchSlot().get()), nullptr);
    EXPECT_EQ(none.analyticsQueue(), nullptr);
    EXPECT_EQ(none.pushFolder(), "");
}

}  // namespace
