// The local analytics client: one JSON line per event, on disk as soon as it is logged, and a
// reader that survives a line torn by a crash.
#include "platform/services/analytics_client.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/io/dev_log.hpp"
#include "platform/services/analytics_queue.hpp"
#include "support/files.hpp"
#include "support/temp_dir.hpp"

namespace {

using test::slurp;

// Gives each test a folder of its own and collects the log's lines in logged, where the tests look
// for complaints or for their absence.
class AnalyticsClientTest : public ::testing::Test {
protected:
    AnalyticsClientTest() {
        log.toStderr = false;
        // The line is copied into a string, since a string_view does not own its text.
        log.listener = [this](std::string_view line) { logged.emplace_back(line); };
    }
    test::TempDir dir;
    // Uses dir, so dir must stay declared above it: members are initialised in the order of their
    // declaration.
    std::string path = dir.file("analytics.jsonl");
    DevLog log;
    std::vector<std::string> logged;
};

TEST_F(AnalyticsClientTest, KeepsEachEventAsOneLineAsSoonAsItIsLogged) {
    AnalyticsClient client(std::make_unique<FileQueueStorage>(path), log);
    std::vector<std::string> told;
    client.onEvent = [&](const std::string& name, const std::vector<AnalyticsParameter>* params) {
        // params is null for an event logged without parameters and points to an empty list for
        // one logged with {}, so the names become "Launched" and "Empty+0".
        told.push_back(name + (params ? "+" + std::to_string(params->size()) : ""));
    };
    client.setUserId("device-1");
    client.logEvent("Launched");
    // Read while the client is still open: nothing waits in a buffer. The queue's id comes first.
    const std::string kept = slurp(path);
    // Takes off the line's end, as idOfLine is given a line without it. The id differs from run to
    // run, so it is read from the file and put into the expected text.
    const std::string id = AnalyticsQueue::idOfLine(kept.substr(0, kept.size() - 1));
    ASSERT_FALSE(id.empty()) << kept;
    EXPECT_EQ(kept, "{\"id\":\"" + id + "\",\"name\":\"Launched\",\"user_id\":\"device-1\"}\n");
    client.logEvent("Winner", {{"winnerList", "3"}});
    client.logEvent("Empty", {});

    // Starts at a wrong value, so the 0 below shows that the reader set it.
    std::size_t skipped = 99;
    auto events = readAnalyticsLog(path, &skipped);
    EXPECT_EQ(skipped, 0u);
    ASSERT_EQ(events.size(), 3u);
    // The difference between no parameters and an empty list must survive the file: the first
    // event has no "params" key, the third an empty one.
    EXPECT_FALSE(events[0].hasParameters);
    EXPECT_TRUE(events[1].hasParameters);
    EXPECT_EQ(events[1].parameters, (std::vector<AnalyticsParameter>{{"winnerList", "3"}}));
    EXPECT_TRUE(events[2].hasParameters);
    EXPECT_TRUE(events[2].parameters.empty());
    EXPECT_EQ(told, (std::vector<std::string>{"Launched", "Winner+1", "Empty+0"}));
    EXPECT_TRUE(logged.empty());
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::others_read,
              std::filesystem::perms::none);
}

TEST_F(AnalyticsClientTest, TornLastLineIsSkippedAndDoesNotSwallowTheNextEvent) {
    {
        // The block closes this client before the torn line is added, as if its run had ended.
        AnalyticsClient client(std::make_unique<FileQueueStorage>(path), log);
        client.logEvent("First");
        client.logEvent("Second", {{"Action", "Yes"}});
    }
    // A crash in the middle of writing a third line.
    std::ofstream(path, std::ios::app) << R"({"name":"Thi)";
    std::size_t skipped = 0;
    auto events = readAnalyticsLog(path, &skipped);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(skipped, 1u);
    EXPECT_EQ(events[1].name, "Second");

    // The next run's queue drops the torn line (that event was never logged) and goes on
    // writing on a line of its own.
    AnalyticsClient next(std::make_unique<FileQueueStorage>(path), log);
    next.logEvent("Fourth");
    events = readAnalyticsLog(path, &skipped);
    // Had the new event been written straight after the torn piece, both would form one unreadable
    // line and only two events would be found.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(skipped, 0u);
    EXPECT_EQ(events[2].name, "Fourth");
    EXPECT_TRUE(logged.empty());
}

TEST_F(AnalyticsClientTest, ReaderSkipsLinesThatAreNotWholeEvents) {
    // Ten lines: A and G are whole, one is blank and seven are refused. Parameters must be a list
    // of pairs of texts and properties must be texts, so a number, a third element or a true
    // refuses the whole line, not just that value.
    std::ofstream(path) << "{\"name\":\"A\"}\n"
                           "\n"
                           "not json\n"
                           "[\"name\",\"B\"]\n"
                           "{\"name\":7}\n"
                           "{\"name\":\"C\",\"params\":\"x\"}\n"
                           "{\"name\":\"D\",\"params\":[[\"k\",1]]}\n"
                           "{\"name\":\"E\",\"params\":[[\"k\",\"v\",\"w\"]]}\n"
                           "{\"name\":\"F\",\"user_properties\":{\"p\":true}}\n"
                           "{\"name\":\"G\",\"params\":[[\"k\",\"v\"]],\"user_id\":\"u\"}\n";
    std::size_t skipped = 0;
    auto events = readAnalyticsLog(path, &skipped);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "A");
    EXPECT_EQ(events[1].name, "G");
    EXPECT_EQ(events[1].userId, "u");
    EXPECT_EQ(skipped, 7u);  // the blank line is not counted

    EXPECT_TRUE(readAnalyticsLog(dir.file("none.jsonl"), &skipped).empty());
    // A file that is not there reads as an empty log, and the count is set back from the 7 of the
    // call before.
    EXPECT_EQ(skipped, 0u);
}

TEST_F(AnalyticsClientTest, NothingIsKeptWhileCollectionIsOff) {
    AnalyticsClient client(std::make_unique<FileQueueStorage>(path), log);
    int told = 0;
    client.onEvent = [&](const std::string&, const std::vector<AnalyticsParameter>*) { ++told; };
    // Turning collection off stops the keeping but not the telling: onEvent below counts both
    // events, while the file gets only "Seen".
    client.setAnalyticsCollectionEnabled(false);
    client.logEvent("Hidden");
    client.setAnalyticsCollectionEnabled(true);
    client.logEvent("Seen");
    auto events = readAnalyticsLog(path);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "Seen");
    EXPECT_EQ(told, 2);
}

TEST_F(AnalyticsClientTest, ASinkIsToldOfEveryKeptLineBesideTheQueue) {
    AnalyticsClient client(std::make_unique<FileQueueStorage>(path), log);
    std::vector<std::string> lines;
    client.lineSink = [&](const std::string& line) { lines.push_back(line); };
    client.logEvent("Launched");
    client.setAnalyticsCollectionEnabled(false);
    client.logEvent("Hidden");
    // The sink gets the line as encoded, without a line end and without the id that the queue puts
    // in front for the file. Unlike onEvent, it is not told of events while collection is off.
    EXPECT_EQ(lines, (std::vector<std::string>{"{\"name\":\"Launched\"}"}));
    const auto kept = readAnalyticsLog(path);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].name, "Launched");
}

TEST_F(AnalyticsClientTest, AFileThatCannotBeWrittenIsReportedOnceAndTheGameGoesOn) {
    // The folder does not exist and is not made, so the file cannot be opened for either event.
    AnalyticsClient client(std::make_unique<FileQueueStorage>(dir.file("missing-folder/analytics.jsonl")),
                           log);
    int told = 0;
    client.onEvent = [&](const std::string&, const std::vector<AnalyticsParameter>*) { ++told; };
    client.logEvent("One");
    client.logEvent("Two");
    EXPECT_EQ(told, 2);
    // Two events fail to be saved, but only one line is logged.
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("missing-folder/analytics.jsonl"), std::string::npos) << logged[0];
}

// An event line is what the JSON library writes for it, whatever its texts hold.
TEST(AnalyticsLine, IsWhatTheJsonLibraryWritesForEveryKindOfText) {
    using Props = std::vector<std::pair<std::string, std::string>>;
    // Each row gives name, whether it has parameters, the parameters, the user id and the
    // properties. The texts cover quotes, backslashes, control characters, good UTF-8 of two
    // bytes, a byte that is never valid and a sequence cut short.
    const LoggedAnalyticsEvent events[] = {
        {"Launched", false, {}, "", {}},
        {"Launched", false, {}, "0123abcd", {{"sign_up_method", "Google"}}},
        {"Game_Started", true, {}, "id", {}},
        {"Player_Selection_4_AI", true, {{"a", "1"}, {"b", ""}}, "id", Props{{"p", "q"}, {"r", "s t~"}}},
        {"Quote\"d", true, {{"back\\slash", "line\nbreak"}}, "", {}},
        {"Tab", true, {{"k", "a\tb\x01\x7f"}}, "id", {}},
        {"NotificationLaunch", true, {{"k\xff", "v\xc3"}, {"\xc3\xa9t\xc3\xa9", "ok"}}, "", {}},
    };
    for (const LoggedAnalyticsEvent& e : events) {
        // ordered_json writes keys in the order they were added, so the order of the steps below
        // is part of what encode must match.
        nlohmann::ordered_json line;
        line["name"] = e.name;
        if (e.hasParameters) {
            // Set even when no parameter follows, so that Game_Started gets "params":[] and not a
            // line without the key.
            line["params"] = nlohmann::ordered_json::array();
            for (const AnalyticsParameter& p : e.parameters)
                line["params"].push_back(nlohmann::ordered_json::array({p.name, p.value}));
        }
        if (!e.userId.empty()) line["user_id"] = e.userId;
        for (const auto& [n, v] : e.userProperties) line["user_properties"][n] = v;
        // The arguments ask for one compact line, leave good UTF-8 unescaped, and put the
        // replacement character in place of bad bytes, where the library would otherwise throw.
        EXPECT_EQ(AnalyticsClient::encode(e),
                  line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace))
            << e.name;
    }
}

TEST_F(AnalyticsClientTest, TextThatIsNotUtf8IsKeptReadable) {
    AnalyticsClient client(std::make_unique<FileQueueStorage>(path), log);
    client.logEvent("NotificationLaunch", {{"k\xff", "v\xc3"}});
    auto events = readAnalyticsLog(path);
    ASSERT_EQ(events.size(), 1u);
    ASSERT_EQ(events[0].parameters.size(), 1u);
    // The bad byte has become U+FFFD, which is these three bytes in UTF-8, so the line is valid
    // JSON and the reader does not skip it.
    EXPECT_EQ(events[0].parameters[0].name, "k\xEF\xBF\xBD");
}

}  // namespace
