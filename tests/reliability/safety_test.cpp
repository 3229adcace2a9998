// What an attacker or a careless program could use: secrets in the logs, files others can read,
// a shell between the game and the address opener.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "platform/io/settings_store.hpp"
#include "support/files.hpp"
#include "support/session.hpp"

namespace test {
namespace {
namespace fs = std::filesystem;

// A run of the real program that touches everything the game keeps: the settings (the level
// and the device identifier), analytics, push registration, topics and messages.
const char* kScript = R"(wait 0.5
tap AdSplash
tap vsAISelect
tap AIHardSelect
tap BackButtonHit
tap MorePlaystoreApps
wait 3
tap vsFriendsSelect
tap two_player
wait 3
tap DiceRoll
wait 3
quit
)";

// Every folder and file under `root` (and `root` itself) whose mode lets anyone but its owner
// read, write or enter it.
std::vector<std::string> openToOthers(const std::string& root) {
    std::vector<std::string> out;
    auto check = [&](const fs::path& p) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0) return out.push_back(p.string() + " (cannot stat)");
        if ((st.st_mode & 077) != 0) {
            std::ostringstream mode;
            mode << std::oct << (st.st_mode & 0777);
            out.push_back(p.string() + " " + mode.str());
        }
    };
    check(root);
    for (const auto& e : fs::recursive_directory_iterator(root)) check(e.path());
    return out;
}

// With a umask that would let everyone read what is created, the game's own modes still hold.
class PermissiveUmask : public ::testing::Test {
protected:
    void SetUp() override { saved_ = ::umask(0); }
    void TearDown() override { ::umask(saved_); }

private:
    mode_t saved_ = 022;
};

TEST_F(PermissiveUmask, TheDataFolderAndEveryFileInItAreTheOwnersAlone) {
    TempDir dir;
    const std::string data = dir.file("nested/data");
    ProgramResult first = runLudo({"--headless", "--seed", "3", "--data-dir", data}, kScript);
    ASSERT_EQ(first.status, 0) << first.err;
    // A message for the second run: handled, then removed.
    std::ofstream(data + "/push/inbox/hello.json") << R"({"from": "s", "data": {"a": "1"}})";
    ProgramResult second = runLudo({"--headless", "--seed", "4", "--data-dir", data}, kScript);
    ASSERT_EQ(second.status, 0) << second.err;
    ASSERT_NE(second.out.find("NotificationLaunch"), std::string::npos);

    for (const char* kept : {"settings.json", "analytics.jsonl", "push/token", "push/topics"})
        EXPECT_TRUE(fs::is_regular_file(data + "/" + kept)) << kept << " was written";
    EXPECT_EQ(openToOthers(dir.file("nested")), std::vector<std::string>{});
}

TEST(Secrets, TheTokenAndTheDeviceIdentifierNeverReachTheLogOrTheTranscript) {
    TempDir dir;
    const std::string data = dir.file("data");
    std::string everything;
    for (int run = 0; run < 2; ++run) {
        if (run == 1)
            std::ofstream(data + "/push/inbox/hello.json")
                << R"({"notification": {"title": "T", "body": "B"}, "from": "s", "link": "https://example.org",
                       "data": {"a": "1"}})";
        ProgramResult r = runLudo({"--headless", "--seed", "5", "--data-dir", data}, kScript);
        ASSERT_EQ(r.status, 0) << r.err;
        everything += r.out + r.err;
    }
    // The run did register, report analytics and hand a message over.
    for (const char* seen :
         {"Received Registration Token", "Launched", "NotificationLaunch", "Enabling data collection."})
        EXPECT_NE(everything.find(seen), std::string::npos) << seen;

    std::string token = slurp(data + "/push/token");
    while (!token.empty() && token.back() == '\n') token.pop_back();
    ASSERT_EQ(token.size(), 64u);
    std::map<std::string, std::string> settings;
    ASSERT_TRUE(FileSettingsStore::parse(slurp(data + "/settings.json"), settings));
    const std::string device = settings["DeviceId"];
    ASSERT_EQ(device.size(), 32u);
    // The identifier does go to the analytics service, as its user id: that is its one use.
    EXPECT_NE(slurp(data + "/analytics.jsonl").find(device), std::string::npos);

    // Not whole, and not a telling piece either (half of either is still a usable lead).
    for (const std::string& secret : {token, device}) {
        EXPECT_EQ(everything.find(secret), std::string::npos);
        EXPECT_EQ(everything.find(secret.substr(0, secret.size() / 2)), std::string::npos);
        EXPECT_EQ(everything.find(secret.substr(secret.size() / 2)), std::string::npos);
    }
}

// Nothing in the game starts a shell or any program but the address opener, which runs
// xdg-open directly (its test gives it an address full of shell metacharacters). A source check,
// so that a later convenience call cannot slip in unnoticed.
TEST(NoShell, TheOnlyProgramTheGameStartsIsTheOpenerRunDirectly) {
    const std::regex starts(
        R"(\b(system|popen|execl|execlp|execle|execv|execve|execvpe|posix_spawnp?|wordexp)\s*\()");
    const std::regex shells(R"("(/bin/)?(ba|da|z)?sh"|"-c")");
    std::vector<std::string> found;
    int execvp = 0;
    for (const auto& e :
         fs::recursive_directory_iterator(fs::path(LUDO_SOURCE_ASSETS).parent_path() / "src")) {
        if (!e.is_regular_file()) continue;
        const std::string ext = e.path().extension();
        if (ext != ".cpp" && ext != ".hpp" && ext != ".js") continue;
        std::istringstream in(slurp(e.path()));
        std::string line;
        for (int n = 1; std::getline(in, line); ++n) {
            if (std::regex_search(line, starts) || std::regex_search(line, shells))
                found.push_back(e.path().string() + ":" + std::to_string(n) + ": " + line);
            if (line.find("::execvp(") != std::string::npos) {
                ++execvp;
                EXPECT_EQ(e.path().filename(), "url_opener.cpp") << line;
            }
        }
    }
    EXPECT_EQ(found, std::vector<std::string>{});
    EXPECT_EQ(execvp, 1);
}

}  // namespace
}  // namespace test
