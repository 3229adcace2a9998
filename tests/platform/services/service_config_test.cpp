/*
 * Checks how the services configuration is read: the parser on texts, the loader on files, and the
 * store page address built from the result. The parser returns a bool with an error text, and a
 * refusal must not touch the output. The loader turns a refusal into one log line and the default
 * values, so its caller gets a complete configuration either way. The loader tests catch log lines
 * through the listener, with stderr switched off.
 */
#include "platform/services/service_config.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/io/dev_log.hpp"
#include "support/temp_dir.hpp"

namespace test {
namespace {

TEST(ServiceConfig, TheGamesFileReadsAndGivesEveryService) {
    DevLog log;
    std::vector<std::string> lines;
    log.toStderr = false;
    // The view does not own its text, so each line is copied into a string that can be read after
    // the call.
    log.listener = [&](std::string_view l) { lines.emplace_back(l); };
    ServiceConfig c = loadServiceConfig(std::string(LUDO_SOURCE_ASSETS) + "/config/services.json", log);
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(c.adsEnabled);
    EXPECT_FALSE(c.adsAppId.empty());
    EXPECT_FALSE(c.analyticsAppId.empty());
    EXPECT_FALSE(c.pushSenderId.empty());
    // An uncompressed P-256 point is 65 bytes, or 520 bits; at 6 bits a character that is 86.67,
    // so 87 characters.
    EXPECT_EQ(c.pushServerKey.size(), 87u) << "a P-256 public key, base64url without padding";
    EXPECT_TRUE(c.analyticsCollectorAddress.empty()) << "no collector is built in: events stay on the device";
    EXPECT_EQ(storePageAddress(c), "https://play.google.com/store/apps/dev?id=Pip%20and%20Pawn");
}

TEST(ServiceConfig, ReadsWhatIsGivenAndRefusesWhatIsNotSuchAFile) {
    struct Case {
        const char* text;
        const char* error;  // empty: accepted
    };
    // Unknown sections and keys are refused and named by their path, so a misspelt key is reported
    // and not skipped. An empty object is accepted, while an empty text is not valid JSON.
    const Case cases[] = {
        {R"({})", ""},
        {R"({"advertising": {"enabled": false}, "store": {"developerId": "X"}})", ""},
        {R"({"advertising": {"enabled": "no"}})", "'advertising.enabled' must be true or false"},
        {R"({"store": {"webAddress": 5}})", "'store.webAddress' must be a text"},
        {R"({"push": {"applicationServerKey": true}})", "'push.applicationServerKey' must be a text"},
        {R"({"analytics": {"collectorAddress": "https://collect.example.org/events"}})", ""},
        {R"({"analytics": {"collectorAddress": ["https://a"]}})",
         "'analytics.collectorAddress' must be a text"},
        {R"({"advertising": {"enabeld": true}})", "unknown key 'advertising.enabeld'"},
        {R"({"adverts": {}})", "unknown section 'adverts'"},
        {R"({"push": []})", "'push' must be an object"},
        {R"([1])", "not a JSON object"},
        {R"({"push": )", "not valid JSON"},
        {"", "not valid JSON"},
    };
    for (const Case& c : cases) {
        ServiceConfig out;
        // No case's text contains this value, so a refused text that reset or overwrote the field
        // would be noticed below.
        out.developerId = "untouched";
        std::string error;
        bool ok = parseServiceConfig(c.text, out, error);
        EXPECT_EQ(ok, std::string(c.error).empty()) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        if (!ok) {
            EXPECT_EQ(out.developerId, "untouched") << c.text;
        }
    }
    ServiceConfig out;
    std::string error;
    ASSERT_TRUE(parseServiceConfig(R"({"advertising": {"enabled": false}, "store": {"developerId": "X"}})",
                                   out, error));
    EXPECT_FALSE(out.adsEnabled);
    EXPECT_EQ(out.developerId, "X");
    EXPECT_EQ(out.storeWebAddress, ServiceConfig{}.storeWebAddress);  // left out: the default
}

TEST(ServiceConfig, ABadOrMissingFileIsOneLogLineAndTheDefaults) {
    TempDir dir;
    std::ofstream(dir.file("bad.json")) << R"({"advertising": {"enabled": 1}})";
    for (const std::string& path : {dir.file("bad.json"), dir.file("missing.json")}) {
        DevLog log;
        std::vector<std::string> lines;
        log.toStderr = false;
        log.listener = [&](std::string_view l) { lines.emplace_back(l); };
        ServiceConfig c = loadServiceConfig(path, log);
        // An ASSERT, because the checks below read lines[0], which does not exist if nothing was
        // logged.
        ASSERT_EQ(lines.size(), 1u) << path;
        EXPECT_EQ(lines[0].rfind("services config: " + path + ": ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find("; using the defaults"), std::string::npos) << lines[0];
        // The true comes from the defaults: the 1 in bad.json is refused as a value, and the other
        // file does not exist.
        EXPECT_TRUE(c.adsEnabled);
        EXPECT_EQ(c.storeWebAddress, "https://play.google.com");
    }
}

TEST(ServiceConfig, AFileUpTo64KiBIsRead) {
    // Padded with spaces after the object: at the limit it is read, one byte more it is refused.
    TempDir dir;
    const std::string path = dir.file("services.json");
    const std::string body = R"({"store": {"developerId": "Padded"}})";
    // 64 * 1024 = 65536 is the last size accepted and 65537 the first refused. Each size is larger
    // than the body, so the subtraction for the padding cannot wrap.
    for (std::size_t size : {std::size_t{65536}, std::size_t{65537}, std::size_t{200000}}) {
        // The stream is a temporary that closes at the end of this statement, so the whole file is
        // written before it is loaded. Binary mode keeps the byte count exact.
        std::ofstream(path, std::ios::trunc | std::ios::binary)
            << body << std::string(size - body.size(), ' ');
        DevLog log;
        std::vector<std::string> lines;
        log.toStderr = false;
        log.listener = [&](std::string_view l) { lines.emplace_back(l); };
        const ServiceConfig c = loadServiceConfig(path, log);
        if (size <= 65536) {
            EXPECT_EQ(c.developerId, "Padded");
            EXPECT_TRUE(lines.empty());
        } else {
            EXPECT_EQ(c.developerId, "Pip and Pawn") << size;
            ASSERT_EQ(lines.size(), 1u) << size;
            EXPECT_NE(lines[0].find("larger than 64 KiB"), std::string::npos) << lines[0];
        }
    }
}

TEST(ServiceConfig, AFileReadAgainSaysWhatItSaysNow) {
    // Reading the same text twice reuses what it said; a changed or broken file is read afresh.
    TempDir dir;
    const std::string path = dir.file("services.json");
    struct Step {
        const char* text;
        const char* developerId;
        bool logged;
    };
    // The A and B texts have the same length, and the files are written in quick succession, so
    // neither size nor modification time is a dependable sign of a change. The refused step must
    // give the defaults and not the earlier B, and the last step shows that a failure does not
    // stick.
    const Step steps[] = {
        {R"({"store": {"developerId": "A"}})", "A", false},
        {R"({"store": {"developerId": "A"}})", "A", false},
        {R"({"store": {"developerId": "B"}})", "B", false},
        {R"({"store": {"developerId": 3}})", "Pip and Pawn", true},
        {R"({"store": {"developerId": "B"}})", "B", false},
    };
    for (const Step& step : steps) {
        std::ofstream(path, std::ios::trunc) << step.text;
        // A new log and flag for each step, so a line logged in one step is not counted in the
        // next.
        DevLog log;
        bool logged = false;
        log.toStderr = false;
        log.listener = [&](std::string_view) { logged = true; };
        EXPECT_EQ(loadServiceConfig(path, log).developerId, step.developerId) << step.text;
        EXPECT_EQ(logged, step.logged) << step.text;
    }
}

TEST(ServiceConfig, TheStorePageAddressEncodesTheDeveloperId) {
    struct Case {
        const char* web;
        const char* id;
        const char* address;
    };
    // A space becomes %20 and not a plus sign, and a slash ending the web address is not doubled.
    // Left as they are, & and # would cut the id short. Other letters are encoded byte by byte
    // from UTF-8: Ü is C3 9C, giving %C3%9C, while - . _ ~ stay unchanged.
    const Case cases[] = {
        {"https://play.google.com", "Pip and Pawn",
         "https://play.google.com/store/apps/dev?id=Pip%20and%20Pawn"},
        {"https://play.google.com/", "a&b=c#d", "https://play.google.com/store/apps/dev?id=a%26b%3Dc%23d"},
        {"http://store.example", "Ünï-._~", "http://store.example/store/apps/dev?id=%C3%9Cn%C3%AF-._~"},
    };
    for (const Case& c : cases) {
        ServiceConfig config;
        config.storeWebAddress = c.web;
        config.developerId = c.id;
        EXPECT_EQ(storePageAddress(config), c.address);
    }
}

}  // namespace
}  // namespace test
