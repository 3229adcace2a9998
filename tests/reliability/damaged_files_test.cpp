// Every file the game reads from outside, torn, garbled, of the wrong shape, empty and huge:
// one clear developer-log line (for the headless script, the refusal with exit status 2), no
// crash, and the game plays on.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include "support/files.hpp"
#include "support/session.hpp"

namespace test {
namespace {
namespace fs = std::filesystem;

// Opens in binary mode and truncates, so the file holds exactly these bytes, whatever it held
// before. The stream is a temporary, flushed and closed by the end of the statement, so the next
// reader finds the whole text.
void put(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// One way a file gets damaged, made from the good file's text.
struct Damage {
    const char* name;
    // Must give the same bytes each time for the same text, because the settings test calls it a
    // second time to work out what the kept file should contain.
    std::function<std::string(const std::string& good)> make;
};

// `limit`: the reader's size limit; the huge file is one byte over it, its start still valid.
std::vector<Damage> damages(std::size_t limit) {
    // The padding of the huge case is computed unsigned, so the good text must be no longer than
    // limit + 1. With a limit of 65536, a good text of 100 bytes gets 65437 spaces and ends at
    // 65537. Spaces after a JSON value are legal, which leaves the size as the only thing wrong.
    return {
        {"torn in the middle of a write",
         [](const std::string& good) { return good.substr(0, good.size() / 2); }},
        {"garbled",
         [](const std::string& good) {
             std::string bad = good;
             // A generator made afresh with a fixed seed on each call makes the garbling
             // repeatable.
             std::mt19937 rng(7);
             // Overwrites the first byte and then one in every 1 to 7, so no stretch of seven
             // bytes is left untouched. The length stays the same and an empty text stays empty.
             for (std::size_t i = 0; i < bad.size(); i += 1 + rng() % 7) bad[i] = static_cast<char>(rng());
             return bad;
         }},
        {"of the wrong shape", [](const std::string&) { return std::string("[1, \"two\", {\"3\": null}]"); }},
        {"empty", [](const std::string&) { return std::string(); }},
        {"huge",
         [limit](const std::string& good) { return good + std::string(limit + 1 - good.size(), ' '); }},
    };
}

// The game's assets with scenes/ and config/ as copies that a test may damage.
class AssetCopy {
public:
    AssetCopy() {
        for (const auto& entry : fs::directory_iterator(LUDO_SOURCE_ASSETS)) {
            const std::string name = entry.path().filename();
            // Only these two folders are real copies. Everything else is a link, and a put()
            // through a link would change the source assets themselves.
            if (name == "scenes" || name == "config")
                fs::copy(entry.path(), dir_.file(name), fs::copy_options::recursive);
            else
                fs::create_symlink(entry.path(), dir_.file(name));
        }
    }
    const std::string& path() const { return dir_.path(); }
    std::string file(const std::string& relative) const { return dir_.file(relative); }

private:
    TempDir dir_;
};

Session::Options withAssets(const std::string& dir) {
    Session::Options o;
    o.assetDir = dir;
    return o;
}

Session::Options withData(const std::string& dir) {
    Session::Options o;
    o.dataDir = dir;
    return o;
}

// Plain substring search, keeping the order of the log. A word that also occurs in unrelated lines
// would upset the callers' counts of exactly one.
std::vector<std::string> logsMentioning(Session& s, const std::string& word) {
    std::vector<std::string> out;
    for (const std::string& line : s.logs())
        if (line.find(word) != std::string::npos) out.push_back(line);
    return out;
}

// From the menu to a two-player board: the game plays on.
void playsOn(Session& s) {
    // The order matters: each tap works on what the one before it brought up. The checks here do
    // not end the test, so a caller still goes on to look at its log lines.
    s.tap("AdSplash");
    s.wait(0.5);
    s.tap("vsFriendsSelect");
    s.tap("two_player");
    s.wait(5);
    EXPECT_EQ(s.state()["scene"], "Ludo");
    s.tap("DiceRoll");
    s.wait(3);
    EXPECT_FALSE(s.sounds().empty());
}

TEST(DamagedFiles, AFirstSceneFileThatIsDamagedIsRefusedWithOneLine) {
    for (const Damage& d : damages(8 * 1024 * 1024)) {
        SCOPED_TRACE(d.name);
        AssetCopy assets;
        const std::string path = assets.file("scenes/main_menu.json");
        put(path, d.make(slurp(path)));
        std::ostringstream out;
        HeadlessOptions o;
        o.assetDir = assets.path();
        TempDir data;
        o.dataDir = data.path();
        // Built directly instead of through Session, because here the start itself has to fail and
        // the listener has to be in place before it.
        HeadlessSession session(o, gameHooks(), out);
        std::vector<std::string> lines;
        session.runtime().devLog().toStderr = false;
        // Set before start(), since the refusal is logged during it. Each view is copied into a
        // string of its own, to be read after the call has returned.
        session.runtime().devLog().listener = [&](std::string_view l) { lines.emplace_back(l); };
        std::string error;
        EXPECT_FALSE(session.start(error));
        // Has to be an ASSERT: with no line logged, lines[0] below would be out of range.
        ASSERT_EQ(lines.size(), 1u);
        // rfind with position 0 can match only at the very start, so this is a test for a prefix.
        // The reason after the last colon differs with the damage and is left open.
        EXPECT_EQ(lines[0].rfind("scene load refused: " + path + ": ", 0), 0u) << lines[0];
        EXPECT_EQ(out.str().find("\"kind\":\"scene\""), std::string::npos) << "no scene came up";
    }
}

TEST(DamagedFiles, ABoardSceneFileThatIsDamagedLeavesTheMenuRunning) {
    for (const Damage& d : damages(8 * 1024 * 1024)) {
        SCOPED_TRACE(d.name);
        AssetCopy assets;
        const std::string path = assets.file("scenes/ludo.json");
        put(path, d.make(slurp(path)));
        Session s(withAssets(assets.path()));
        s.tap("AdSplash");
        s.tap("vsFriendsSelect");
        s.tap("four_player");
        s.wait(2);
        auto lines = logsMentioning(s, "ludo.json");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].rfind("scene load refused: " + path + ": ", 0), 0u) << lines[0];
        // Still the menu, still answering.
        EXPECT_EQ(s.state()["scene"], "Main Menu");
        s.tap("BackButtonHit");
        EXPECT_EQ(s.state()["screen"], "first");
    }
}

TEST(DamagedFiles, ADamagedServicesConfigurationMeansTheDefaultsAndOneLine) {
    for (const Damage& d : damages(64 * 1024)) {
        SCOPED_TRACE(d.name);
        AssetCopy assets;
        const std::string path = assets.file("config/services.json");
        put(path, d.make(slurp(path)));
        Session s(withAssets(assets.path()));
        // Played before the log is read, so a complaint repeated later in the game would be
        // counted too.
        playsOn(s);
        auto lines = logsMentioning(s, "services config");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].rfind("services config: " + path + ": ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find("using the defaults"), std::string::npos) << lines[0];
    }
}

TEST(DamagedFiles, ADamagedSettingsStoreIsMovedAsideWithOneLineAndSettingsAreSavedAgain) {
    const std::string good = R"({"AILevel": "hard", "DeviceId": "0123456789abcdef0123456789abcdef"})";
    for (const Damage& d : damages(64 * 1024)) {
        SCOPED_TRACE(d.name);
        TempDir data;
        put(data.file("settings.json"), d.make(good));
        {
            // The inner scope ends this session before its files are examined and before a second
            // session opens the same folder.
            Session s(withData(data.path()));
            playsOn(s);
            auto lines = logsMentioning(s, "settings.json");
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].rfind("settings: " + data.file("settings.json") + " is ", 0), 0u) << lines[0];
            EXPECT_NE(lines[0].find("moved aside"), std::string::npos) << lines[0];
        }
        // The damaged file is kept for a person to look at, and the store works again.
        EXPECT_EQ(slurp(data.file("settings.json.corrupt")), d.make(good));
        // The store was moved aside, so a settings.json that parses here is a new one written by
        // the first session.
        std::map<std::string, std::string> values;
        ASSERT_TRUE(FileSettingsStore::parse(slurp(data.file("settings.json")), values));
        Session again(withData(data.path()));
        again.tap("AdSplash");
        again.tap("vsAISelect");
        again.tap("AIMediumSelect");
        // The second session starts from an undamaged store and must not mention settings at all.
        EXPECT_TRUE(logsMentioning(again, "settings").empty());
        // Read while the session is still running: the choice has to reach the disk when it is
        // made, not at exit.
        ASSERT_TRUE(FileSettingsStore::parse(slurp(data.file("settings.json")), values));
        EXPECT_EQ(values["AILevel"], "medium");
    }
}

TEST(DamagedFiles, DamagedPushMessagesAreRejectedWithOneLineEachWhileTheGamePlaysOn) {
    const std::string good = R"({"notification": {"title": "Tonight", "body": "Play a match"},
                                 "from": "sender-1", "data": {"a": "1", "b": "2"}})";
    TempDir data;
    const std::string inbox = data.file("push/inbox");
    fs::create_directories(inbox);
    std::vector<std::string> names;
    int n = 0;
    // All five messages wait in the inbox together before the session starts, so one bad message
    // must not keep the others from being handled.
    for (const Damage& d : damages(64 * 1024)) {
        names.push_back("message-" + std::to_string(++n) + ".json");
        put(inbox + "/" + names.back(), d.make(good));
    }
    Session s(withData(data.path()));
    s.wait(1.5);  // the inbox is looked into once a second
    playsOn(s);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        auto lines = logsMentioning(s, name);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].rfind("push: rejected '" + name + "': ", 0), 0u) << lines[0];
        EXPECT_TRUE(fs::exists(data.file("push/rejected/" + name)));
    }
    // Rejected messages have left the inbox, so a later look cannot find and report them again.
    EXPECT_TRUE(fs::is_empty(inbox));
    EXPECT_TRUE(eventsNamed(s.records(), "NotificationLaunch").empty());
}

TEST(DamagedFiles, ADamagedHeadlessScriptIsRefusedWithStatus2BeforeAnythingRuns) {
    const std::string good = "wait 1\ntap vsFriendsSelect\ntap two_player\nwait 2\nstate\nquit\n";
    TempDir dir;
    struct Case {
        std::string name, text, message;
    };
    std::string binary;
    for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 37 + 11) & 0xff);
    const std::vector<Case> cases = {
        {"torn", good.substr(0, 9), "line 2: unknown command 'ta'"},
        {"binary", binary, "line 1: unknown command '"},
        {"huge", std::string(16 * 1024 * 1024 + 1, '\n'), "larger than 16 MiB, not a script"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // From a file and from standard input alike.
        put(dir.file(c.name), c.text);
        // Both runs finish before the loop body first executes, as the list is built in full
        // beforehand.
        for (const ProgramResult& r :
             {runLudo({"--headless", "--data-dir", dir.file("data"), dir.file(c.name)}),
              runLudo({"--headless", "--data-dir", dir.file("data"), "-"}, c.text)}) {
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.out, "") << "nothing ran";
            EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
            EXPECT_LT(r.err.size(), 200u) << "one short line, without the file's bytes";
            // The cast matters where char is signed: a byte such as 0xff would otherwise be -1 and
            // count as a control character.
            for (char ch : r.err) EXPECT_FALSE(ch != '\n' && static_cast<unsigned char>(ch) < 0x20);
        }
    }
    // A folder is no script either; an empty script is a run that does nothing.
    ProgramResult folder = runLudo({"--headless", "--data-dir", dir.file("data"), dir.path()});
    EXPECT_EQ(folder.status, 2);
    EXPECT_NE(folder.err.find("is a folder, not a script"), std::string::npos) << folder.err;
    EXPECT_EQ(folder.out, "");
    put(dir.file("empty"), "");
    ProgramResult empty = runLudo({"--headless", "--data-dir", dir.file("data"), dir.file("empty")});
    EXPECT_EQ(empty.status, 0);
    // Even without commands the game starts, so the menu's scene record is expected in the output.
    EXPECT_NE(empty.out.find("\"kind\":\"scene\",\"name\":\"Main Menu\""), std::string::npos);
}

}  // namespace
}  // namespace test
