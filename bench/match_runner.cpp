#include "match_runner.hpp"

#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <streambuf>
#include <string_view>

#include "game_components.hpp"
#include "platform/headless/headless_session.hpp"
#include "platform/scene/runtime.hpp"
#include "platform/services/analytics_queue.hpp"

namespace {
// Counts transcript lines and watches for the end of the match, keeping nothing. The transcript
// writes a line at a time, so a write is looked at where it is; only a line split across writes
// (never the transcript's) is put together first.
class Watcher : public std::streambuf {
public:
    std::uint64_t lines = 0;
    bool sawWinner = false;

protected:
    int overflow(int c) override {
        char ch = static_cast<char>(c);
        xsputn(&ch, 1);
        return c;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        std::string_view text(s, static_cast<std::size_t>(n));
        if (!partial_.empty()) {
            partial_.append(text);
            text = partial_;
        }
        std::size_t nl;
        while ((nl = text.find('\n')) != std::string_view::npos) {
            ++lines;
            if (text.substr(0, nl).find("\"name\":\"Winner\"") != std::string_view::npos) sawWinner = true;
            text.remove_prefix(nl + 1);
        }
        partial_ = std::string(text);
        return n;
    }

private:
    std::string partial_;  // the start of a line not yet ended
};
// The analytics queue of one match, in memory: every event is still made and queued.
class MemoryQueue : public QueueStorage {
public:
    bool read(std::string& text, std::string&) override {
        text = text_;
        return true;
    }
    bool append(std::string_view lines, std::string&) override {
        text_ += lines;
        return true;
    }
    bool replace(std::string_view text, std::string&) override {
        text_ = text;
        return true;
    }
    std::optional<std::string> setAside() override {
        text_.clear();
        return std::nullopt;
    }
    std::string name() const override { return "the bench's analytics queue"; }

private:
    std::string text_;
};
}  // namespace

std::string MatchKind::name() const {
    return std::to_string(players) + "-player " + (computer ? "computer" : "friends") +
           (frameByFrame ? ", frame by frame" : "");
}

namespace {
// One data folder for the whole run, as a player's is kept from match to match; removed at exit.
struct BenchData {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("ludo-bench-" + std::to_string(::getpid()));
    BenchData() { std::filesystem::create_directories(dir); }
    ~BenchData() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};
}  // namespace

// Never inlined: scripts/bench.sh counts the instructions of a match as those run inside it.
[[gnu::noinline]] MatchResult playMatch(const std::string& assetDir, const MatchKind& kind,
                                        std::uint64_t seed, double limitSeconds) {
    static const BenchData data;
    const std::string dataDir = data.dir.string();
    Watcher watcher;
    std::ostream out(&watcher);
    HeadlessOptions o;
    o.assetDir = assetDir;
    o.dataDir = dataDir;
    o.seed = seed;
    o.autoplay = true;
    o.frameByFrame = kind.frameByFrame;
    HeadlessSession session(o, gameHooks(), out);
    session.runtime().devLog().toStderr = false;
    // The saved match is made at every hand-over, as always, but kept in memory: the figures are
    // of the game's own work, not of the disk's flushes (about a millisecond each here).
    session.runtime().setSavedMatch(std::make_unique<MemorySaveSlot>());
    // So is the analytics queue, which would otherwise grow in the data folder from match to
    // match (nothing uploads it here) and be read whole at each match's start: the later matches
    // of a run would be slower than the first, by the run's length.
    session.services().analytics().setQueueStorage(std::make_unique<MemoryQueue>());
    std::string error;
    MatchResult r;
    if (!session.start(error)) return r;
    // The studio's splash covers the menu at start: tapped away, as a player would.
    session.tap("AdSplash");
    session.wait(0.1);
    session.tap(kind.computer ? "vsAISelect" : "vsFriendsSelect");
    static const char* names[] = {"two_player", "three_player", "four_player"};
    std::string button = names[kind.players - 2];
    if (kind.computer) button += "_AI";
    session.tap(button);
    // One long wait, as a tester's script would have it, ended in the frame in which the panel
    // reports the winners.
    session.afterFrame = [&watcher](Runtime& rt) {
        if (watcher.sawWinner) rt.quit();
    };
    session.wait(limitSeconds);
    r.finished = watcher.sawWinner;
    r.virtualSeconds = session.time();
    r.transcriptLines = watcher.lines;
    r.framesRun = session.runtime().frameCount();
    return r;
}
