// The saved match under a game killed with SIGKILL at a thousand moments of its matches (mid-move,
// mid-roll, mid-write of the save): afterwards the folder holds the last complete save or none,
// and the game offers exactly that, never a damaged match. Each killed game leaves the folder to
// the next, which continues the saved match when one is offered, so the kills also fall in
// resumed matches, their ends and the matches after them.
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include "game/match_save.hpp"
#include "platform/io/save_slot.hpp"
#include "support/session.hpp"

namespace test {
namespace {

std::uint64_t digest(const std::optional<std::string>& text) {
    // 0 stands for no save at all.
    return text ? std::hash<std::string>{}(*text) | 1u : 0;
}

// What the killed game had done with its save, in memory it shares with the test: the last
// save that reached the disk, and the one it was writing (or removing, 0) when it died.
struct SaveJournal {
    std::atomic<std::uint64_t> done{0}, inFlight{0};
    std::atomic<int> writes{0};
};

// The game's own file slot, telling the journal before and after each change.
class JournalledSlot : public FileSaveSlot {
public:
    JournalledSlot(std::string path, SaveJournal& journal)
        : FileSaveSlot(std::move(path)), journal_(journal) {}
    bool write(const std::string& text, std::string& error) override {
        journal_.inFlight = digest(text);
        const bool ok = FileSaveSlot::write(text, error);
        if (ok) journal_.done = digest(text);
        ++journal_.writes;
        return ok;
    }
    void remove() override {
        journal_.inFlight = 0;
        FileSaveSlot::remove();
        journal_.done = 0;
    }

private:
    SaveJournal& journal_;
};

// A forked game that is not killed by then ends itself: no game outlives a test that stopped
// waiting for it, nor the test process itself.
constexpr unsigned kGameSeconds = 60;
// How long the test waits for a forked game's board to stand.
constexpr int kStartMilliseconds = 30000;

// Runs the game until killed: the saved match continued when offered, else a new match of the
// round's kind, played by autoplay as fast as the machine goes.
[[noreturn]] void playUntilKilled(const std::string& dataDir, int round, SaveJournal& journal, int ready) {
    Session::Options o;
    o.dataDir = dataDir;
    o.seed = static_cast<std::uint64_t>(round) + 1;
    o.autoplay = true;
    Session s(o);
    s.runtime().setSavedMatch(std::make_unique<JournalledSlot>(dataDir + "/match.json", journal));
    s.tap("AdSplash");
    s.wait(0.1);
    if (!s.tap("ContinueMatch")) {
        const bool computer = round % 2 == 1;
        static const char* kButtons[] = {"two_player", "three_player", "four_player"};
        s.tap(computer ? "vsAISelect" : "vsFriendsSelect");
        s.tap(std::string(kButtons[round / 2 % 3]) + (computer ? "_AI" : ""));
    }
    // Ready once the board stands: from here on every moment is a moment of a match.
    s.wait(0.05);
    (void)::write(ready, "g", 1);
    for (;;) s.wait(1);
}

std::optional<std::string> fileText(const std::string& path) {
    if (!std::filesystem::exists(path)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The forked game's side of the fork: a deadline, gone with the test process, and never back
// into the test's own code, whatever the game throws.
[[noreturn]] void runChild(const std::string& dataDir, int round, SaveJournal& journal, int ready,
                           pid_t parent) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(4);
    ::alarm(kGameSeconds);
    try {
        playUntilKilled(dataDir, round, journal, ready);
    } catch (...) {
        ::_exit(3);
    }
}

std::string howItEnded(int status) {
    if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
    if (WIFEXITED(status)) return "exited with status " + std::to_string(WEXITSTATUS(status));
    return "status " + std::to_string(status);
}

// One folder and one game at a time in it; four of them side by side, so that a thousand
// kills take a minute or two. A lane left with its game still running (a failed assertion
// returns from the test) kills and reaps it.
struct Lane {
    TempDir data;
    SaveJournal* journal = nullptr;
    pid_t child = -1;
    int ready = -1;
    std::string path() const { return data.file("match.json"); }
    // Kills the game and waits for its end; how it ended.
    int end() {
        int status = 0;
        if (child <= 0) return status;  // never kill(-1): that is every process
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        child = -1;
        return status;
    }
    ~Lane() {
        if (child > 0) end();
        if (ready >= 0) ::close(ready);
    }
};

// Waits for the game's word that its board stands: false when it ended first or is late.
bool standsReady(Lane& lane, std::string& why) {
    pollfd p{lane.ready, POLLIN, 0};
    const int n = ::poll(&p, 1, kStartMilliseconds);
    char go = 0;
    const bool ready = n == 1 && ::read(lane.ready, &go, 1) == 1;
    ::close(lane.ready);
    lane.ready = -1;
    if (ready) return true;
    if (n == 0) {
        why = "did not start within " + std::to_string(kStartMilliseconds / 1000) + " s";
        lane.end();
    } else {
        why = "ended before its board stood: " + howItEnded(lane.end());
    }
    return false;
}

TEST(MatchKill, AKilledGameLeavesTheLastCompleteSaveOrNone) {
    constexpr int kLanes = 4, kRounds = 250;  // a thousand kills
    void* shared = ::mmap(nullptr, sizeof(SaveJournal) * kLanes, PROT_READ | PROT_WRITE,
                          MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    std::vector<Lane> lanes(kLanes);
    for (int k = 0; k < kLanes; ++k)
        lanes[static_cast<std::size_t>(k)].journal = new (static_cast<SaveJournal*>(shared) + k) SaveJournal;
    std::mt19937 rng(16);
    int withSave = 0, offered = 0, midWrite = 0;
    const pid_t self = ::getpid();
    for (int round = 0; round < kRounds; ++round) {
        for (int k = 0; k < kLanes; ++k) {
            Lane& lane = lanes[static_cast<std::size_t>(k)];
            const std::uint64_t now = digest(fileText(lane.path()));
            lane.journal->done = lane.journal->inFlight = now;
            lane.journal->writes = 0;
            int ready[2];
            ASSERT_EQ(::pipe(ready), 0);
            const pid_t child = ::fork();
            if (child == 0) {
                ::close(ready[0]);
                runChild(lane.data.path(), round * kLanes + k, *lane.journal, ready[1], self);
            }
            ::close(ready[1]);
            lane.ready = ready[0];
            ASSERT_GT(child, 0) << "round " << round << ": cannot fork";
            lane.child = child;
        }
        // The four start side by side; the moments count from when the last stands ready.
        for (Lane& lane : lanes) {
            std::string why;
            ASSERT_TRUE(standsReady(lane, why)) << "round " << round << ": the game " << why;
        }
        // A different moment of the match for each: from before its first hand-over to a dozen
        // hand-overs in; the kills in order of their moments.
        std::vector<std::pair<int, int>> moments;
        for (int k = 0; k < kLanes; ++k)
            moments.push_back({std::uniform_int_distribution<int>(0, 100000)(rng), k});
        std::sort(moments.begin(), moments.end());
        int slept = 0;
        for (auto [at, k] : moments) {
            ::usleep(static_cast<useconds_t>(at - slept));
            slept = at;
            ::kill(lanes[static_cast<std::size_t>(k)].child, SIGKILL);
        }
        for (Lane& lane : lanes) {
            const int status = lane.end();
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
                << "round " << round << ": the game ended before its kill, " << howItEnded(status);
            // Killed between writing the next save and putting it in place.
            midWrite += lane.journal->inFlight != lane.journal->done;

            const std::optional<std::string> after = fileText(lane.path());
            const std::uint64_t found = digest(after);
            ASSERT_TRUE(found == lane.journal->done || found == lane.journal->inFlight)
                << "round " << round
                << ": the folder holds neither the last complete save nor the one being written";
            if (after) {
                ++withSave;
                SavedMatch m;
                std::string why;
                ASSERT_TRUE(decodeMatch(*after, {57, 57, 57, 57}, m, why))
                    << "round " << round << ": " << why;
            }
            // Now and then the game itself is asked what it offers: exactly the save, untouched.
            if (round % 25 == 0) {
                Session::Options o;
                o.dataDir = lane.data.path();
                Session s(o);
                const nlohmann::json menu = s.state();
                EXPECT_EQ(menu["resumable"], after.has_value()) << "round " << round;
                EXPECT_EQ(fileText(lane.path()), after) << "round " << round;
                for (const std::string& line : s.logs())
                    EXPECT_NE(line.rfind("saved match:", 0), 0u) << "round " << round << ": " << line;
                offered += after.has_value();
            }
        }
    }
    ::munmap(shared, sizeof(SaveJournal) * kLanes);
    // The kills did land where it matters: inside writes, and with matches saved.
    EXPECT_GT(midWrite, kLanes * kRounds / 20);
    EXPECT_GT(withSave, kLanes * kRounds / 2);
    EXPECT_GT(offered, 10);
}

// A full disk: the saves that do not fit leave the last one that did, said once in the developer
// log; once there is room again the match is saved again.
TEST(MatchSaveDisk, AFullDiskKeepsTheLastSaveThatFitAndSaysSoOnce) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount a small tmpfs";
    TempDir dir;
    if (::mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=256k,mode=0700") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    struct Unmount {
        std::string path;
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount{dir.path()};
    Session::Options o;
    o.dataDir = dir.path();
    o.autoplay = true;
    Session s(o);
    s.tap("AdSplash");
    s.wait(0.1);
    s.tap("vsAISelect");
    s.tap("four_player_AI");
    s.wait(30);
    const std::optional<std::string> lastFit = fileText(dir.file("match.json"));
    ASSERT_TRUE(lastFit);
    {
        std::ofstream filler(dir.file("filler"), std::ios::binary);
        const std::string block(4096, 'f');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {}
    }
    s.wait(60);
    int said = 0;
    for (const std::string& line : s.logs()) said += line.rfind("saved match: could not save", 0) == 0;
    EXPECT_EQ(said, 1);
    EXPECT_EQ(fileText(dir.file("match.json")), lastFit) << "the last save that fit stays";
    std::filesystem::remove(dir.file("filler"));
    s.wait(30);
    const std::optional<std::string> now = fileText(dir.file("match.json"));
    ASSERT_TRUE(now);
    EXPECT_NE(now, lastFit) << "saved again once there is room";
}

}  // namespace
}  // namespace test
