// The analytics wrapper: one per session, events only after initialisation, and the parameter
// table turned into the client's ordered text parameters.
#include "services/analytics.hpp"

#include <gtest/gtest.h>

#include <climits>

#include "support/session.hpp"

namespace {
using nlohmann::json;

// The caller must hold the returned session for as long as it uses Analytics::Instance, because
// the wrapper belongs to the session's runtime and the pointer is null once that has gone.
std::unique_ptr<test::Session> runScene(const std::string& scene) {
    test::Session::Options o;
    o.assetDir = std::string(LUDO_TEST_FIXTURES) + "/analytics";
    o.scene = scene;
    return std::make_unique<test::Session>(o);
}

TEST(Analytics, DropsEventsUntilInitialisedThenIdentifiesTheDevice) {
    auto s = runScene("Wrapper Only");
    Analytics* wrapper = Analytics::Instance(s->runtime());
    ASSERT_NE(wrapper, nullptr);
    EXPECT_FALSE(wrapper->firebaseInitialized);

    wrapper->LogAnalytics("AdSplash");
    wrapper->LogAnalytics("Early", {{"Action", "Yes"}});
    EXPECT_TRUE(s->records("event").empty());

    wrapper->InitializeAnalytics();
    EXPECT_TRUE(wrapper->firebaseInitialized);
    EXPECT_EQ(s->logs(), (std::vector<std::string>{"Enabling data collection.", "Set user properties."}));
    wrapper->LogAnalytics("Later");
    EXPECT_EQ(s->eventNames(), std::vector<std::string>{"Later"});

    // Only the event after initialisation was kept, naming the device and the sign-up method.
    auto kept = readAnalyticsLog(s->dataDir() + "/analytics.jsonl");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].name, "Later");
    EXPECT_EQ(kept[0].userId, s->runtime().services().deviceUniqueIdentifier());
    using Property = std::pair<std::string, std::string>;
    EXPECT_EQ(kept[0].userProperties,
              (std::vector<Property>{{AnalyticsClient::kUserPropertySignUpMethod, "Google"}}));

    // Initialising again repeats the set-up and changes nothing else.
    wrapper->InitializeAnalytics();
    EXPECT_EQ(s->runtime().services().analytics().userId(), kept[0].userId);
    EXPECT_EQ(s->eventNames().size(), 1u);
}

TEST(Analytics, SendingDirectlyDoesNotLookAtInitialisation) {
    auto s = runScene("Wrapper Only");
    Analytics::Instance(s->runtime())->logFireBaseEvent("NotificationLaunch", {{"a", "1"}});
    auto sent = test::eventsNamed(s->records(), "NotificationLaunch");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], json::parse(R"([["a","1"]])"));
}

TEST(Analytics, ParameterTablesTravelAsOrderedTextPairs) {
    struct Case {
        const char* what;
        AnalyticsParams table;
        json params;  // null: logged without parameters
    };
    const std::vector<Case> cases = {
        {"no table", {}, nullptr},
        {"only a missing value: the with-parameters call, empty", {{"Action", kMissingValue}}, json::array()},
        {"integer and booleans",
         {{"Players", 2}, {"isAIActive", true}, {"again", false}},
         json::parse(R"([["Players","2"],["isAIActive","True"],["again","False"]])")},
        {"texts stay texts",
         {{"Action", "Yes"}, {"empty", ""}, {"digits", "007"}},
         json::parse(R"([["Action","Yes"],["empty",""],["digits","007"]])")},
        {"missing entries skipped, order kept",
         {{"z", "1"}, {"a", kMissingValue}, {"m", 3}},
         json::parse(R"([["z","1"],["m","3"]])")},
        {"integer limits",
         {{"min", INT32_MIN}, {"max", INT32_MAX}},
         json::parse(R"([["min","-2147483648"],["max","2147483647"]])")},
    };
    auto s = runScene("Wrapper Only");
    Analytics::Instance(s->runtime())->InitializeAnalytics();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Analytics::Instance(s->runtime())->LogAnalytics(c.what, c.table);
        json last = s->records("event").back();
        EXPECT_EQ(last["name"], c.what);
        if (c.params.is_null())
            EXPECT_FALSE(last.contains("params"));
        else
            EXPECT_EQ(last["params"], c.params);
    }
}

TEST(AnalyticsParams, NamingAnEntryAgainReplacesItWhereItStands) {
    AnalyticsParams table;
    // The third call replaces the integer 1 with a boolean, so the type may change too. The table
    // then holds a and b, with a still first and its text now "True".
    table.set("a", 1).set("b", "two").set("a", true);
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table.begin()->first, "a");
    EXPECT_EQ(analyticsText(*table.find("a")), "True");
    EXPECT_EQ(analyticsText(*table.find("b")), "two");
    EXPECT_EQ(analyticsText(kMissingValue), std::nullopt);
    EXPECT_EQ(table.find("c"), nullptr);
}

TEST(Analytics, OneWrapperPerSession) {
    auto s = runScene("Two Wrappers");
    auto other = runScene("Two Wrappers");
    Analytics* first = Analytics::Instance(s->runtime());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->gameObject().name, "FirstWrapper");
    EXPECT_TRUE(first->gameObject().persistent);
    s->wait(0.1);
    EXPECT_EQ(s->runtime().find("SecondWrapper"), nullptr);
    EXPECT_NE(s->runtime().find("FirstWrapper"), nullptr);
    // The other session's wrapper is its own.
    ASSERT_NE(Analytics::Instance(other->runtime()), nullptr);
    EXPECT_NE(Analytics::Instance(other->runtime()), first);
    EXPECT_EQ(&Analytics::Instance(other->runtime())->runtime(), &other->runtime());
    // Nothing points at a wrapper that has gone.
    s->runtime().destroy(first->gameObject());
    s->wait(0.1);
    EXPECT_EQ(Analytics::Instance(s->runtime()), nullptr);
    EXPECT_NE(Analytics::Instance(other->runtime()), nullptr);
}

}  // namespace
