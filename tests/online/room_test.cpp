// A room and its clients' copies in one process, the server's messages handed over in order:
// whole matches, forged taps and a lying die, without the network.
#include "online/room.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "online/room_follower.hpp"

namespace {

online::Bytes32 seedOf(std::uint8_t first) {
    online::Bytes32 seed{};
    for (std::size_t i = 0; i < seed.size(); ++i) seed[i] = static_cast<std::uint8_t>(first + i);
    return seed;
}

// A room with every person's seat taken by a follower, each hearing the room's messages.
struct Table {
    Room room;
    std::vector<std::unique_ptr<RoomFollower>> clients;
    std::vector<std::size_t> heard;  // how much of the history each client has heard
    std::vector<nlohmann::ordered_json> records;

    Table(int sides, int people, std::uint64_t matchSeed, std::uint8_t dieSeed)
        : room(Room::Settings{"ACDEFG", sides, people, "medium", matchSeed, LUDO_SOURCE_ASSETS},
               online::CommittedDie(seedOf(dieSeed))) {}

    void seatEveryone() {
        std::string error;
        ASSERT_TRUE(room.start(error)) << error;
        for (int i = 0; i < room.settings().people; ++i) {
            auto seat = room.takeSeat();
            ASSERT_TRUE(seat);
            clients.push_back(std::make_unique<RoomFollower>(LUDO_SOURCE_ASSETS));
            heard.push_back(0);
            clients.back()->hear(*seat, records);
        }
        EXPECT_FALSE(room.takeSeat()) << "every person's seat is taken";
        deliver();
    }
    void deliver() {
        for (std::size_t c = 0; c < clients.size(); ++c)
            for (; heard[c] < room.history().size(); ++heard[c]) {
                protocol::Message m;
                std::string reason;
                ASSERT_TRUE(protocol::read(room.history()[heard[c]], m, reason)) << reason;
                clients[c]->hear(m, records);
            }
    }
    // Each client taps what its seat may, until the match ends; bounded in taps.
    void playOut() {
        for (int taps = 0; taps < 20000 && !room.ended(); ++taps) {
            bool acted = false;
            for (auto& client : clients) {
                if (auto name = client->nextTapOfMine()) {
                    std::string reason;
                    ASSERT_TRUE(room.tap(client->seat().token, *name, reason)) << *name << ": " << reason;
                    deliver();
                    acted = true;
                    break;
                }
            }
            ASSERT_TRUE(acted) << "nobody could act before the end";
        }
        ASSERT_TRUE(room.ended());
    }
};

}  // namespace

// Whole matches of 2, 3 and 4 sides, with and without the computer's seats: every client's board
// equals the room's at every hand-over, and every roll checks at the end.
TEST(Room, WholeMatchesPlayTheSameInEveryCopy) {
    struct Case {
        int sides, people;
        std::uint64_t seed;
    };
    for (Case c :
         {Case{2, 2, 1}, Case{2, 1, 2}, Case{3, 3, 3}, Case{3, 2, 4}, Case{4, 4, 5}, Case{4, 1, 6}}) {
        SCOPED_TRACE(std::to_string(c.sides) + " sides, " + std::to_string(c.people) + " people");
        Table table(c.sides, c.people, c.seed, static_cast<std::uint8_t>(c.seed));
        ASSERT_NO_FATAL_FAILURE(table.seatEveryone());
        ASSERT_NO_FATAL_FAILURE(table.playOut());
        for (auto& client : table.clients) {
            EXPECT_TRUE(client->inStep()) << client->mismatches() << " of " << client->handOvers();
            EXPECT_GT(client->handOvers(), 10);
            ASSERT_TRUE(client->rollsChecked());
            EXPECT_TRUE(*client->rollsChecked()) << client->fault();
            EXPECT_EQ(client->copy()->digest(), table.room.copy().digest());
            EXPECT_EQ(client->copy()->frame(), table.room.copy().frame());
        }
        for (const auto& r : table.records) EXPECT_NE(r.value("what", ""), "fault") << r.dump();
        // Once the match has ended no seat's tap is taken, not even the roll button's, which
        // the board keeps pressable after the end.
        const std::size_t told = table.room.history().size();
        std::string reason;
        EXPECT_FALSE(table.room.tap(table.clients[0]->seat().token, "DiceRoll", reason));
        EXPECT_EQ(reason, "the match has ended");
        EXPECT_EQ(table.room.history().size(), told);
    }
}

// A tap that is not the tapping seat's to make is refused and changes nothing.
TEST(Room, AForgedTapIsRefusedAndChangesNothing) {
    Table table(4, 4, 9, 9);
    ASSERT_NO_FATAL_FAILURE(table.seatEveryone());
    // Red (seat 0) is to roll first; blue is seat 1 in the turn order of four.
    const std::string red = table.clients[0]->seat().token, blue = table.clients[1]->seat().token;
    struct Case {
        std::string token, name, reason;
    };
    const std::vector<Case> cases = {
        {std::string(32, '0'), "DiceRoll", "no seat of this room holds that token"},
        {blue, "DiceRoll", "not your turn"},
        {blue, "BLUE PLAYER I", "not your turn"},
        {red, "RED PLAYER I", "that pawn may not move now"},  // nothing rolled yet
        {red, "BLUE PLAYER I", "not your pawn"},
    };
    for (const Case& c : cases) {
        const std::size_t before = table.room.history().size();
        const std::string digest = table.room.copy().digest();
        const std::uint64_t frame = table.room.copy().frame();
        std::string reason;
        EXPECT_FALSE(table.room.tap(c.token, c.name, reason)) << c.name;
        EXPECT_EQ(reason, c.reason) << c.name;
        EXPECT_EQ(table.room.history().size(), before);
        EXPECT_EQ(table.room.copy().digest(), digest);
        EXPECT_EQ(table.room.copy().frame(), frame);
    }
    std::string reason;
    ASSERT_TRUE(table.room.tap(red, "DiceRoll", reason)) << reason;
    // Red's roll is made; a second one in the same turn is not red's to make.
    EXPECT_FALSE(table.room.tap(red, "DiceRoll", reason));
    table.deliver();
    for (auto& client : table.clients) EXPECT_EQ(client->copy()->digest(), table.room.copy().digest());
}

// A server that lies about one roll is caught by every client once the seed is revealed.
TEST(Room, ALyingDieIsCaughtByEveryClient) {
    Table table(2, 2, 11, 11);
    table.room.die().lieAt = 3;
    ASSERT_NO_FATAL_FAILURE(table.seatEveryone());
    ASSERT_NO_FATAL_FAILURE(table.playOut());
    for (auto& client : table.clients) {
        ASSERT_TRUE(client->rollsChecked());
        EXPECT_FALSE(*client->rollsChecked());
        EXPECT_NE(client->fault().find("roll 3 "), std::string::npos) << client->fault();
    }
}

// A copy whose board is not the server's at a hand-over says so; its own sound switch is not
// part of the board.
TEST(Room, AClientWhoseBoardDiffersSaysSo) {
    Table table(2, 2, 13, 13);
    ASSERT_NO_FATAL_FAILURE(table.seatEveryone());
    RoomFollower& client = *table.clients[0];
    ASSERT_TRUE(client.inStep());
    ASSERT_TRUE(client.copy()->tap("SoundToggle"));
    ASSERT_EQ(client.copy()->board()["sound"], false);
    EXPECT_EQ(client.copy()->digest(), table.room.copy().digest());
    std::string digest = client.copy()->digest();
    digest[0] = digest[0] == '0' ? '1' : '0';
    table.records.clear();
    client.hear(protocol::HandOver{client.copy()->frame(), digest}, table.records);
    ASSERT_EQ(table.records.size(), 1u);
    EXPECT_EQ(table.records[0]["same"], false);
    EXPECT_FALSE(client.inStep());
    EXPECT_EQ(client.mismatches(), 1);
}

// A room asked for more persons than it has sides is not opened.
TEST(Room, MorePeopleThanSidesIsRefused) {
    Room room(Room::Settings{"ACDEFG", 2, 3, "easy", 1, LUDO_SOURCE_ASSETS}, online::CommittedDie(seedOf(1)));
    std::string error;
    EXPECT_FALSE(room.start(error));
    EXPECT_EQ(error, "a room has from 1 person to as many as it has sides");
}
