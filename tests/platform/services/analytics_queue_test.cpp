// The analytics queue: an id per event, the bound, a damaged or cut-short file, and a process
// killed while it writes.
#include "platform/services/analytics_queue.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "platform/io/dev_log.hpp"
#include "platform/services/analytics_client.hpp"
#include "support/files.hpp"
#include "support/temp_dir.hpp"

namespace {

using test::slurp;

std::vector<std::string> namesIn(AnalyticsQueue& queue) {
    std::vector<std::string> names;
    for (const QueuedEvent& e : queue.events()) {
        LoggedAnalyticsEvent event;
        EXPECT_TRUE(AnalyticsClient::decode(e.line, event)) << e.line;
        EXPECT_EQ(AnalyticsQueue::idOfLine(e.line), e.id);
        names.push_back(event.name);
    }
    return names;
}

std::string line(const std::string& name) { return "{\"name\":\"" + name + "\"}"; }

class AnalyticsQueueTest : public ::testing::Test {
protected:
    AnalyticsQueueTest() {
        log.toStderr = false;
        log.listener = [this](std::string_view l) { logged.emplace_back(l); };
    }
    std::unique_ptr<AnalyticsQueue> open(AnalyticsQueueLimits limits = {}) {
        return std::make_unique<AnalyticsQueue>(std::make_unique<FileQueueStorage>(path), log, limits);
    }
    test::TempDir dir;
    std::string path = dir.file("analytics.jsonl");
    DevLog log;
    std::vector<std::string> logged;
};

TEST_F(AnalyticsQueueTest, EachEventHasAnIdOfItsOwnThatTheNextRunReadsBack) {
    std::vector<std::string> ids;
    for (int run = 0; run < 2; ++run) {
        auto queue = open();
        for (const char* name : {"A", "B"}) ids.push_back(queue->push(line(name)));
    }
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 4u);
    auto queue = open();
    ASSERT_EQ(queue->events().size(), 4u);
    for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(queue->events()[i].id, ids[i]);
    EXPECT_EQ(namesIn(*queue), (std::vector<std::string>{"A", "B", "A", "B"}));
    EXPECT_TRUE(logged.empty());
}

TEST_F(AnalyticsQueueTest, PastTheBoundTheOldestAreDroppedWithOneLogLine) {
    struct Case {
        const char* what;
        AnalyticsQueueLimits limits;
        int pushed;
        std::size_t left;      // events kept; 0: only the bound is checked
        std::size_t logLines;  // each drop is one line
    };
    // A full queue drops down to seven eighths of its bound, so it is not rewritten each event.
    const Case cases[] = {
        {"at the count", {8, 1 << 20}, 8, 8, 0},
        {"one past the count", {8, 1 << 20}, 9, 7, 1},
        {"twice past the count", {8, 1 << 20}, 12, 8, 2},
        {"past the bytes", {100, 400}, 40, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(path);
        logged.clear();
        auto queue = open(c.limits);
        for (int i = 0; i < c.pushed; ++i) queue->push(line("E" + std::to_string(i)));
        // The newest event is always kept, and the queue never holds more than its bound.
        ASSERT_FALSE(queue->events().empty());
        EXPECT_EQ(namesIn(*queue).back(), "E" + std::to_string(c.pushed - 1));
        EXPECT_LE(queue->events().size(), c.limits.maxEvents);
        EXPECT_LE(queue->bytes(), c.limits.maxBytes);
        EXPECT_EQ(slurp(path).size(), queue->bytes());
        if (c.left) {
            EXPECT_EQ(queue->events().size(), c.left);
            EXPECT_EQ(logged.size(), c.logLines);
        } else {
            EXPECT_FALSE(logged.empty());
        }
        for (const std::string& l : logged)
            EXPECT_EQ(l.rfind("analytics: the queue is full; dropped the ", 0), 0u) << l;
        if (c.logLines == 1) {
            EXPECT_EQ(logged[0], "analytics: the queue is full; dropped the 2 oldest events");
        }
        // What the file holds is what the queue holds.
        EXPECT_EQ(namesIn(*open(c.limits)), namesIn(*queue));
    }
}

TEST_F(AnalyticsQueueTest, ADamagedFileIsSetAsideWithOneLineAndItsWholeEventsAreKept) {
    {
        auto queue = open();
        queue->push(line("First"));
        queue->push(line("Second"));
    }
    const std::string whole = slurp(path);
    // Not events: bytes, a line with a NUL after its object (which a JSON reader stops at) and
    // one whose id is not of this client (it would be sent under an id of its own choosing).
    const std::string damaged = whole + "\x01\x02 not an event\n" +
                                std::string("{\"name\":\"Nul\"}\0\0\n", 17) +
                                "{\"id\":\"a(-1\",\"name\":\"BadId\"}\n{\"name\":\"Old\"}\n";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << damaged;

    auto queue = open();
    // Old lines without an id are events of the file before the queue: they are kept and get one.
    EXPECT_EQ(namesIn(*queue), (std::vector<std::string>{"First", "Second", "Old"}));
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0], "analytics: " + path + " held 3 lines that are not events; set aside as " + path +
                             ".damaged; its 3 events are kept");
    EXPECT_EQ(slurp(path + ".damaged"), damaged);
    EXPECT_EQ(namesIn(*open()), (std::vector<std::string>{"First", "Second", "Old"}));
    EXPECT_EQ(logged.size(), 1u) << "the mended file is not damaged";

    // Neither a folder nor anything but a file is read as a queue.
    std::filesystem::remove(path);
    std::filesystem::remove(path + ".damaged");
    std::filesystem::create_directory(path);
    logged.clear();
    auto fresh = open();
    fresh->push(line("After"));
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("not a regular file; set aside as " + path + ".damaged"), std::string::npos)
        << logged[0];
    EXPECT_EQ(namesIn(*open()), (std::vector<std::string>{"After"}));
}

TEST_F(AnalyticsQueueTest, AnOldLineWithSpaceOrAMarkAroundItsObjectIsKeptAndReadBackAsAnEvent) {
    // What JSON allows around an object, from a file edited by hand or on another system.
    for (const std::string padded : {"  {\"name\":\"Old\"}", "{\"name\":\"Old\"} \t ", "{\"name\":\"Old\"}\r",
                                     "\xEF\xBB\xBF{\"name\":\"Old\"}"}) {
        SCOPED_TRACE(padded);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << padded << "\n";
        logged.clear();
        EXPECT_EQ(namesIn(*open()), (std::vector<std::string>{"Old"}));
        EXPECT_EQ(namesIn(*open()), (std::vector<std::string>{"Old"})) << "the next run reads it back";
        EXPECT_TRUE(logged.empty()) << logged.front();
    }
}

TEST_F(AnalyticsQueueTest, ALineCutShortAtTheEndIsDroppedQuietlyAndTheNextEventHasItsOwnLine) {
    {
        auto queue = open();
        queue->push(line("First"));
    }
    std::ofstream(path, std::ios::app) << R"({"id":"abc-9","name":"Cu)";
    // A replacement that a kill cut short before its rename.
    std::ofstream(path + ".new") << "{\"id\":\"abc-1\",\"name\":\"Half";
    auto queue = open();
    queue->push(line("Next"));
    EXPECT_EQ(namesIn(*open()), (std::vector<std::string>{"First", "Next"}));
    EXPECT_TRUE(logged.empty());
    EXPECT_FALSE(std::filesystem::exists(path + ".new"));
}

TEST_F(AnalyticsQueueTest, AnAcknowledgedBatchLeavesEvenWhenTheBoundDroppedPartOfIt) {
    auto queue = open({8, 1 << 20});
    for (const char* name : {"A", "B", "C", "D"}) queue->push(line(name));
    std::vector<std::string> batch;
    for (const QueuedEvent& e : queue->events()) batch.push_back(e.id);
    // While the batch is out, five more come and the bound drops the oldest two.
    for (const char* name : {"E", "F", "G", "H", "I"}) queue->push(line(name));
    using Names = std::vector<std::string>;
    ASSERT_EQ(namesIn(*queue), (Names{"C", "D", "E", "F", "G", "H", "I"}));
    queue->removeAcknowledged(batch);
    EXPECT_EQ(namesIn(*queue), (Names{"E", "F", "G", "H", "I"}));
    EXPECT_EQ(namesIn(*open()), (Names{"E", "F", "G", "H", "I"}));
    // An acknowledgement of ids no longer at the front removes nothing else.
    queue->removeAcknowledged(batch);
    EXPECT_EQ(queue->events().size(), 5u);
}

// A replacement of the queue's text never touches the file it replaces: the text goes to a new
// file that is renamed over the queue, so a kill or a full disk halfway leaves the old queue whole.
TEST_F(AnalyticsQueueTest, ARewriteGoesToANewFileRenamedOverTheQueue) {
    auto queue = open();
    std::vector<std::string> ids;
    for (const char* name : {"A", "B", "C"}) ids.push_back(queue->push(line(name)));
    const std::string before = slurp(path);
    // A second name for the file as it is now: a rewrite in place would change it too.
    std::filesystem::create_hard_link(path, dir.file("before.jsonl"));
    queue->removeAcknowledged({ids[0]});
    EXPECT_EQ(slurp(dir.file("before.jsonl")), before);
    EXPECT_EQ(namesIn(*open()), (std::vector<std::string>{"B", "C"}));
    EXPECT_FALSE(std::filesystem::exists(path + ".new"));
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// The bound holds for what the file holds at every moment, not only once the queue has read it:
// a push that would take the stored lines one event or one byte past the bound drops the oldest.
TEST_F(AnalyticsQueueTest, TheFileIsWithinTheBoundAfterEveryPushBeforeTheQueueIsRead) {
    // The file's size after each of eight pushes, the bound out of reach.
    std::vector<std::size_t> sizes;
    {
        auto queue = open();
        for (int i = 0; i < 8; ++i) {
            queue->push(line("E" + std::to_string(i)));
            sizes.push_back(slurp(path).size());
        }
    }
    struct Case {
        const char* what;
        AnalyticsQueueLimits limits;
    };
    const Case cases[] = {
        {"the eighth event one past the count", {7, 1 << 20}},
        {"the eighth event one byte past the bytes", {100, sizes[7] - 1}},
        {"the eighth event at the bytes", {100, sizes[7]}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(path);
        logged.clear();
        auto queue = open(c.limits);
        for (int i = 0; i < 8; ++i) {
            queue->push(line("E" + std::to_string(i)));
            const std::string text = slurp(path);
            EXPECT_LE(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')),
                      c.limits.maxEvents)
                << "after push " << i;
            EXPECT_LE(text.size(), c.limits.maxBytes) << "after push " << i;
        }
        const bool fits = sizes[7] <= c.limits.maxBytes && 8 <= c.limits.maxEvents;
        EXPECT_EQ(logged.size(), fits ? 0u : 1u);
    }
}

// A file that its first reading mends (blank lines, an old line given its id, a line cut short
// by a kill, a damaged line set aside), whether or not the bound drops events from it, is written
// back as exactly what the queue holds, so that the next run reads the same events under the
// same ids.
TEST_F(AnalyticsQueueTest, AFileMendedAtItsReadingIsWrittenBackAsTheQueueHoldsIt) {
    std::string whole;
    {
        auto queue = open();
        for (const char* name : {"A", "B", "C"}) queue->push(line(name));
        whole = slurp(path);
    }
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"blank lines", "\n" + whole + "\n\n"},
        {"an old line without an id", whole + "{\"name\":\"Old\"}\n"},
        {"a line cut short at the end", whole + "{\"id\":\"abc-9\",\"na"},
        {"a damaged line", whole + "not an event\n"},
    };
    for (const Case& c : cases)
        for (std::size_t maxEvents : {100, 2}) {
            SCOPED_TRACE(std::string(c.what) + (maxEvents == 2 ? ", trimmed" : ""));
            std::filesystem::remove(path + ".damaged");
            std::ofstream(path, std::ios::binary | std::ios::trunc) << c.text;
            auto queue = open({maxEvents, 1 << 20});
            std::string held;
            std::vector<std::string> ids;
            for (const QueuedEvent& e : queue->events()) {
                held += e.line + "\n";
                ids.push_back(e.id);
            }
            EXPECT_LE(queue->events().size(), maxEvents);
            EXPECT_EQ(slurp(path), held);
            auto next = open({maxEvents, 1 << 20});
            ASSERT_EQ(next->events().size(), ids.size());
            for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(next->events()[i].id, ids[i]);
        }
}

// A storage kept in memory whose next append can be made to fail after writing part of its
// lines, as a disk that fills up does.
class BrittleStorage : public QueueStorage {
public:
    std::string text;
    bool failAppend = false;
    bool read(std::string& out, std::string&) override {
        out = text;
        return true;
    }
    bool append(std::string_view lines, std::string& error) override {
        if (!failAppend) return text.append(lines), true;
        failAppend = false;
        text.append(lines.substr(0, lines.size() / 2));
        error = "no space left";
        return false;
    }
    bool replace(std::string_view t, std::string&) override {
        text = t;
        return true;
    }
    std::optional<std::string> setAside() override { return std::nullopt; }
    std::string name() const override { return "memory"; }
};

// An append that fails leaves part of a line behind; the next change replaces the whole text
// instead of appending after it, before the queue has been read and after.
TEST_F(AnalyticsQueueTest, AnAppendThatFailedHalfwayIsMendedByTheNextChange) {
    for (bool readFirst : {false, true}) {
        SCOPED_TRACE(readFirst ? "the queue read" : "the queue not read yet");
        logged.clear();
        auto owned = std::make_unique<BrittleStorage>();
        BrittleStorage& storage = *owned;
        AnalyticsQueue queue(std::move(owned), log);
        queue.push(line("A"));
        if (readFirst) {
            ASSERT_EQ(queue.events().size(), 1u);
        }
        storage.failAppend = true;
        queue.push(line("B"));
        queue.push(line("C"));
        AnalyticsQueue again(std::make_unique<BrittleStorage>(storage), log);
        EXPECT_EQ(namesIn(again), (std::vector<std::string>{"A", "B", "C"}));
        ASSERT_EQ(logged.size(), 1u) << "only the failure";
        EXPECT_EQ(logged[0],
                  "analytics: memory: no space left; events are kept in memory and saved with the next one");
    }
}

// A child process logs events and acknowledges batches, telling the parent through a pipe after
// each push has returned; the parent kills it at a random moment. Whatever moment it was, the
// queue then holds every event the child had logged and not acknowledged, once each, in order.
TEST_F(AnalyticsQueueTest, AProcessKilledAtAnyMomentLosesNoLoggedEventAndKeepsNoneTwice) {
    std::mt19937 random(17);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::filesystem::remove(path);
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeFds[0]);
            DevLog quiet;
            quiet.toStderr = false;
            AnalyticsQueue queue(std::make_unique<FileQueueStorage>(path), quiet, {300, 1 << 20});
            for (int i = 0;; ++i) {
                // Lines of many sizes, and now and then the oldest half acknowledged.
                queue.push(
                    line("E" + std::to_string(i) + std::string(static_cast<std::size_t>(i % 97), 'x')));
                std::string report = "L" + std::to_string(i) + "\n";
                if (i % 40 == 39) {
                    std::vector<std::string> batch;
                    for (std::size_t k = 0; k < queue.events().size() / 2; ++k)
                        batch.push_back(queue.events()[k].id);
                    queue.removeAcknowledged(batch);
                    report += "A" + std::to_string(batch.size()) + "\n";
                }
                if (::write(pipeFds[1], report.data(), report.size()) < 0) ::_exit(1);
            }
        }
        ::close(pipeFds[1]);
        // The kill comes a while after the child's first report: on a loaded machine a child
        // may take longer than the whole wait to start.
        std::string told;
        char buf[4096];
        for (ssize_t n;
             told.find('\n') == std::string::npos && (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;)
            told.append(buf, static_cast<std::size_t>(n));
        ::usleep(static_cast<useconds_t>(std::uniform_int_distribution<int>(2000, 60000)(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;)
            told.append(buf, static_cast<std::size_t>(n));
        ::close(pipeFds[0]);

        // The events the child knew were logged and still queued, oldest first.
        std::deque<std::string> expected;
        std::istringstream reports(told);
        int last = -1;
        for (std::string r; std::getline(reports, r);) {
            if (r[0] == 'L') {
                last = std::stoi(r.substr(1));
                expected.push_back("E" + std::to_string(last));
            } else {
                for (int k = std::stoi(r.substr(1)); k > 0; --k) expected.pop_front();
            }
        }
        ASSERT_GE(last, 0) << "the child logged nothing before it was killed";
        auto queue = open({300, 1 << 20});
        std::vector<std::string> names;
        for (const std::string& n : namesIn(*queue)) names.push_back(n.substr(0, n.find('x')));
        EXPECT_TRUE(logged.empty()) << logged[0];
        // The kill may have come after the next push but before its report, or inside an
        // acknowledgement whose report never came: the queue then holds one event more, or
        // lacks the acknowledged ones at its front.
        std::vector<std::string> want(expected.begin(), expected.end());
        const bool nextKept = !names.empty() && names.back() == "E" + std::to_string(last + 1);
        if (nextKept) names.pop_back();
        ASSERT_LE(names.size(), want.size());
        std::vector<std::string> tail(want.end() - static_cast<std::ptrdiff_t>(names.size()), want.end());
        EXPECT_EQ(names, tail);
        // Fewer only when the kill came inside an acknowledgement that had done its work: one
        // that follows the next push and takes the older half of the queue with that push in it,
        // leaving every event it did not acknowledge.
        if (names.size() < want.size()) {
            EXPECT_EQ((last + 1) % 40, 39);
            EXPECT_TRUE(nextKept) << "the push before the acknowledgement is lost";
            const std::size_t acknowledged = (want.size() + 1) / 2;
            EXPECT_EQ(names.size(), want.size() - acknowledged)
                << "a kill inside an acknowledgement lost events it did not acknowledge";
        }
    }
}

}  // namespace
