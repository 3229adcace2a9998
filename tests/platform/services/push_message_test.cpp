/*
 * Checks the parser that turns a push message's JSON text into a PushMessage, first on texts it
 * accepts and then on texts it refuses. The parser returns true with the message filled in, or
 * false with a reason in the error string and the caller's message left alone.
 */
#include "platform/services/push_message.hpp"

#include <gtest/gtest.h>

namespace test {
namespace {

TEST(PushMessage, ReadsEveryPartKeepingTheDataInFileOrder) {
    PushMessage m;
    std::string error;
    // No expectation covers collapse_key: it is here so that an extra key, even one holding a
    // number, does not make the parse fail.
    ASSERT_TRUE(parsePushMessage(R"({
      "notification": {"title": "Tonight", "body": "Play a match", "android": {"channel_id": "news"}},
      "from": "sender-1", "link": "https://example.org/page",
      "data": {"z": "1", "a": "2", "m": ""}, "collapse_key": 7})",
                                 m, error))
        << error;
    ASSERT_TRUE(m.notification);
    EXPECT_EQ(m.notification->title, "Tonight");
    EXPECT_EQ(m.notification->body, "Play a match");
    EXPECT_EQ(m.notification->androidChannelId, "news");
    EXPECT_EQ(m.from, "sender-1");
    EXPECT_EQ(m.link, "https://example.org/page");
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    // A sorted map would give a, m, z, so comparing a list of pairs pins the order of the text;
    // the empty value of m must be kept, not dropped.
    EXPECT_EQ(m.data, (Pairs{{"z", "1"}, {"a", "2"}, {"m", ""}}));

    PushMessage empty;
    ASSERT_TRUE(parsePushMessage("{}", empty, error));
    EXPECT_FALSE(empty.notification);
    EXPECT_EQ(empty.from, "");
    EXPECT_FALSE(empty.link);
    EXPECT_TRUE(empty.data.empty());

    PushMessage bare;
    ASSERT_TRUE(parsePushMessage(R"({"notification": {}})", bare, error));
    // An empty notification object still counts as a notification, unlike a missing one.
    ASSERT_TRUE(bare.notification);
    EXPECT_FALSE(bare.notification->androidChannelId);
}

TEST(PushMessage, RefusesWhatIsNotAMessageSayingWhat) {
    struct Case {
        const char* text;
        const char* error;
    };
    // A null is refused as a wrong type, not taken as absent, and one bad data value refuses the
    // whole message though the pair before it is good.
    const Case cases[] = {
        {"{", "not valid JSON"},
        {"", "not valid JSON"},
        {"[]", "not a JSON object"},
        {R"("hello")", "not a JSON object"},
        {R"({"notification": "hi"})", "'notification' is not an object"},
        {R"({"notification": {"title": 1}})", "'notification.title' is not a text"},
        {R"({"notification": {"body": null}})", "'notification.body' is not a text"},
        {R"({"notification": {"android": []}})", "'notification.android' is not an object"},
        {R"({"notification": {"android": {"channel_id": 2}}})",
         "'notification.android.channel_id' is not a text"},
        {R"({"from": false})", "'from' is not a text"},
        {R"({"link": {}})", "'link' is not a text"},
        {R"({"data": ["a", "1"]})", "'data' is not an object"},
        {R"({"data": {"a": "1", "b": 2}})", "the value of data key 'b' is not a text"},
    };
    for (const Case& c : cases) {
        PushMessage m;
        // This mark shows whether a refused text wrote to the caller's message.
        m.from = "untouched";
        std::string error;
        EXPECT_FALSE(parsePushMessage(c.text, m, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_EQ(m.from, "untouched") << c.text;
    }
}

}  // namespace
}  // namespace test
