/*
 * Holds the wire format of the room messages to two promises: what write makes, read takes back
 * unchanged, and what read refuses, it refuses with a reason that can be shown and sent on. The
 * tests go through protocol::write and protocol::read only, with text passing between them, so no
 * socket or room is needed. Accepted messages are covered first, then malformed ones, then
 * refusals built from a reason, and last the size limit to the byte.
 */
#include "online/protocol.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using protocol::Message;

namespace {

// Exactly 32 characters in lower case: the refused cases below take 31 of them, or 32 capitals,
// and must fail.
const std::string kToken(32, 'a');
const std::string kDigest(64, '0');

}  // namespace

// One message of every type, written and read back the same.
TEST(Protocol, EveryMessageReadsBackAsWritten) {
    // Several values sit on the edge of their range: frame 0, a roll of 6, and 9007199254740992,
    // which is 2^53, the end of the run of whole numbers that a double holds exactly.
    const std::vector<Message> messages = {
        protocol::Create{3, 2, "hard"},
        protocol::Join{"ACDEFG"},
        protocol::Tap{kToken, "YELLOW PLAYER IV"},
        protocol::Seat{"QRTUVW", 2, kToken, 4, 3, "easy", kDigest, 9007199254740992ULL},
        protocol::Input{123456, 3, "DiceRoll"},
        protocol::Roll{41, 6},
        protocol::HandOver{77, kDigest},
        protocol::Settled{0},
        protocol::Refused{"not your turn"},
        protocol::Reveal{kDigest},
    };
    for (const Message& m : messages) {
        // Texts are compared, not fields, so the message types need no equality operator; the
        // index check then shows that the same alternative came back.
        std::string text = protocol::write(m), reason;
        Message back;
        ASSERT_TRUE(protocol::read(text, back, reason)) << text << ": " << reason;
        EXPECT_EQ(protocol::write(back), text);
        EXPECT_EQ(back.index(), m.index()) << text;
    }
}

// Each refused message with the words its reason must have.
TEST(Protocol, MalformedMessagesAreRefusedWithTheReason) {
    struct Case {
        std::string text, reason;
    };
    // Each text breaks one rule, except the last: its room code is bad as well, and the expected
    // words show that size is judged before content.
    const std::vector<Case> cases = {
        {"", "not valid JSON"},
        {"{\"type\":\"join\",\"room\":\"ACDEFG\"", "not valid JSON"},
        {"[1,2]", "not a JSON object"},
        {"\"join\"", "not a JSON object"},
        {"{\"room\":\"ACDEFG\"}", "no 'type'"},
        {"{\"type\":7}", "no 'type'"},
        {"{\"type\":\"teleport\"}", "unknown type 'teleport'"},
        {"{\"type\":\"join\"}", "'room' must be present"},
        {"{\"type\":\"join\",\"room\":\"ACDEFB\"}", "'room' must be a room code"},  // B is not a code letter
        {"{\"type\":\"join\",\"room\":\"ACDEF\"}", "'room' must be a room code"},   // one short
        {"{\"type\":\"join\",\"room\":\"acdefg\"}", "'room' must be a room code"},
        {"{\"type\":\"join\",\"room\":\"ACDEFG\",\"seat\":1}", "unknown field 'seat'"},
        {"{\"type\":\"create\",\"sides\":1,\"people\":1,\"level\":\"easy\"}",
         "'sides' must be a whole number from 2 to 4"},
        {"{\"type\":\"create\",\"sides\":5,\"people\":1,\"level\":\"easy\"}",
         "'sides' must be a whole number from 2 to 4"},
        {"{\"type\":\"create\",\"sides\":2.5,\"people\":1,\"level\":\"easy\"}", "'sides' must be"},
        {"{\"type\":\"create\",\"sides\":\"2\",\"people\":1,\"level\":\"easy\"}", "'sides' must be"},
        {"{\"type\":\"create\",\"sides\":2,\"people\":1,\"level\":\"expert\"}", "'level' must be"},
        {"{\"type\":\"create\",\"sides\":2,\"people\":0,\"level\":\"easy\"}", "'people' must be"},
        {"{\"type\":\"tap\",\"token\":\"" + std::string(31, 'a') + "\",\"name\":\"DiceRoll\"}",
         "'token' must be"},
        {"{\"type\":\"tap\",\"token\":\"" + std::string(32, 'A') + "\",\"name\":\"DiceRoll\"}",
         "'token' must be"},
        {"{\"type\":\"tap\",\"token\":\"" + kToken + "\",\"name\":\"ExitMethod\"}", "'name' must be"},
        {"{\"type\":\"tap\",\"token\":\"" + kToken + "\",\"name\":\"RED PLAYER V\"}", "'name' must be"},
        {"{\"type\":\"roll\",\"index\":-1,\"value\":3}", "'index' must be"},
        {"{\"type\":\"roll\",\"index\":1,\"value\":0}", "'value' must be a whole number from 1 to 6"},
        {"{\"type\":\"roll\",\"index\":1,\"value\":7}", "'value' must be a whole number from 1 to 6"},
        {"{\"type\":\"settled\",\"frame\":9007199254740993}", "'frame' must be"},
        {"{\"type\":\"refused\",\"reason\":\"\"}", "'reason' must be"},
        {"{\"type\":\"refused\",\"reason\":\"" + std::string(201, 'x') + "\"}", "'reason' must be"},
        {"{\"type\":\"join\",\"room\":\"" + std::string(4100, 'A') + "\"}", "message larger than 4096 bytes"},
    };
    for (const Case& c : cases) {
        Message m;
        std::string reason;
        EXPECT_FALSE(protocol::read(c.text, m, reason)) << c.text;
        // A fragment is enough, so the rest of a reason may be reworded without touching the
        // table.
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.text << " -> " << reason;
    }
}

// A reason quotes what the sender wrote only as short printable text, so it always fits in a
// refusal that the other side reads.
TEST(Protocol, AReasonQuotingTheSenderIsItselfAValidRefusal) {
    const std::vector<std::string> texts = {
        "{\"type\":\"" + std::string(3000, 'z') + "\"}",
        "{\"type\":\"join\",\"room\":\"ACDEFG\","
        "\"\\u00e9\\u00e9\\u00e9\\u00e9\\u00e9\\u00e9\\u00e9\\u00e9\\u00e9"
        "\\u00e9\\u00e9\\u00e9\\u00e9\\u00e9\\u00e9\\u00e9\\u00e9\\u00e9\\u00e9\\u00e9\\u00e9\\u00e9\":1}",
        "{\"type\":\"join\",\"room\":\"ACDEFG\",\"" + std::string(3000, 'k') + "\":1}",
    };
    for (const std::string& text : texts) {
        Message m, back;
        std::string reason, again;
        ASSERT_FALSE(protocol::read(text, m, reason));
        std::string refusal = protocol::write(protocol::Refused{reason});
        EXPECT_TRUE(protocol::read(refusal, back, again)) << reason << ": " << again;
    }
}

TEST(Protocol, AMessageAtTheSizeLimitIsRead) {
    // Padding by white space, which JSON allows, up to exactly the limit.
    std::string text = "{\"type\":\"settled\",\"frame\":5}";
    // The spaces go right after the opening brace, between tokens, where they change no value: 28
    // characters gain 4068 to make 4096.
    text.insert(1, protocol::kMaxMessageSize - text.size(), ' ');
    ASSERT_EQ(text.size(), protocol::kMaxMessageSize);
    Message m;
    std::string reason;
    EXPECT_TRUE(protocol::read(text, m, reason)) << reason;
    // A trailing space is still valid JSON, so only the length, now 4097, can cause this refusal.
    EXPECT_FALSE(protocol::read(text + " ", m, reason));
}
