#include "online/online_run.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "online/room.hpp"
#include "online/room_follower.hpp"
#include "online/room_link.hpp"
#include "platform/host/run_options.hpp"
#include "platform/io/data_paths.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How long a command waits for the server at most: one message, a tap's answer, a whole match.
constexpr milliseconds kMessageWait{15000};
constexpr milliseconds kAnswerWait{10000};
constexpr milliseconds kMatchWait{300000};
constexpr int kMaxFlood = 100000;

struct Command {
    std::string verb, argument;
};

struct Options {
    std::string server, origin, join, script = "-";
    protocol::Create create;
    bool creating = false;
};

bool parseOptions(int argc, char** argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--headless") continue;
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return (error = a + " needs a value", false);
            out = argv[++i];
            return true;
        };
        if (a == "--server" || a == "--origin" || a == "--join") {
            if (!value(a == "--server" ? o.server : a == "--origin" ? o.origin : o.join)) return false;
            if (a == "--join" && !protocol::isRoomCode(o.join))
                return (error = "--join: '" + o.join + "' is not a room code", false);
        } else if (a == "--create") {
            std::string v;
            if (!value(v)) return false;
            // SIDES,PEOPLE,LEVEL, read as the server reads a create message.
            std::stringstream in(v);
            std::string sides, people, level;
            std::getline(in, sides, ',');
            std::getline(in, people, ',');
            std::getline(in, level, ',');
            protocol::Message m;
            std::string reason;
            if (!protocol::read(nlohmann::json{{"type", "create"},
                                               {"sides", std::atoi(sides.c_str())},
                                               {"people", std::atoi(people.c_str())},
                                               {"level", level}}
                                    .dump(),
                                m, reason))
                return (error = "--create: '" + v + "': " + reason, false);
            o.create = std::get<protocol::Create>(m);
            o.creating = true;
        } else if (a.rfind("--", 0) == 0) {
            return (error = "unknown option '" + a + "'", false);
        } else {
            o.script = a;
        }
    }
    if (o.server.empty()) return (error = "--server: a room server's HOST:PORT is needed", false);
    if (o.creating && !o.join.empty()) return (error = "--create and --join: one or the other", false);
    return true;
}

// Reads one command line; false with the reason when it is not a command. A blank or comment
// line gives a command with no verb.
bool parseCommand(const std::string& line, int n, Command& out, std::string& error) {
    out = {};
    if (line.empty() || line[0] == '#') return true;
    auto space = line.find(' ');
    Command c{line.substr(0, space), space == std::string::npos ? "" : line.substr(space + 1)};
    bool named = c.verb == "tap" || c.verb == "forge";
    bool counted = c.verb == "flood";
    bool bare = c.verb == "play" || c.verb == "wait-turn" || c.verb == "state" || c.verb == "quit";
    unsigned long long count = 0;
    if ((named && !protocol::isTapName(c.argument)) ||
        (counted && !runopts::parseUnsigned(c.argument, kMaxFlood, count)) || (bare && !c.argument.empty()) ||
        (!named && !counted && !bare))
        return (error = "line " + std::to_string(n) + ": not a command: '" + line.substr(0, 60) + "'", false);
    out = c;
    return true;
}

// A script file is read and checked whole before anything runs.
bool parseScript(std::istream& in, std::vector<Command>& out, std::string& error) {
    std::string line;
    Command c;
    for (int n = 1; std::getline(in, line); ++n) {
        if (!parseCommand(line, n, c, error)) return false;
        if (!c.verb.empty()) out.push_back(c);
    }
    return true;
}

// The client: its link, its copy of the match and its transcript.
class Client {
public:
    Client(RoomLink& link, RoomFollower& follower) : link_(link), follower_(follower) {}

    // Hears one message, waiting at most `wait`; false when none came.
    bool hearOne(milliseconds wait) {
        std::string text;
        if (!link_.receive(text, wait)) {
            if (link_.closed() && !closedWritten_) {
                closedWritten_ = true;
                write({{"kind", "room"}, {"what", "closed"}, {"reason", link_.closeReason()}});
            }
            return false;
        }
        protocol::Message m;
        std::string reason;
        if (!protocol::read(text, m, reason)) {
            write({{"kind", "room"},
                   {"what", "fault"},
                   {"text", "the server sent a message refused: " + reason}});
            return true;
        }
        if (auto* r = std::get_if<protocol::Refused>(&m)) refusals_.push_back(r->reason);
        if (auto* in = std::get_if<protocol::Input>(&m))
            if (follower_.seated() && in->seat == follower_.seat().seat) ++myInputs_;
        std::vector<nlohmann::ordered_json> records;
        follower_.hear(m, records);
        for (auto& r : records) write(r);
        return true;
    }
    // Hears until `done`, or the deadline, or the connection closes.
    template <class Done>
    bool hearUntil(Done done, milliseconds limit) {
        const auto deadline = Clock::now() + limit;
        while (!done()) {
            auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
            if (left.count() <= 0 || link_.closed()) return false;
            hearOne(std::min(left, kMessageWait));
        }
        return true;
    }

    // Hears until the seat comes or the room refuses one.
    void waitForSeat() {
        hearUntil([&] { return follower_.seated() || !refusals_.empty(); }, kAnswerWait);
    }

    void sendTap(const std::string& token, const std::string& name) {
        link_.send(protocol::write(protocol::Tap{token, name}), kAnswerWait);
    }
    // A tap, and its answer: a refusal, or the tap among the room's inputs.
    void tapAndHear(const std::string& token, const std::string& name) {
        std::size_t refused = refusals_.size(), taken = myInputs_;
        sendTap(token, name);
        if (!hearUntil([&] { return refusals_.size() > refused || myInputs_ > taken; }, kAnswerWait))
            write({{"kind", "room"}, {"what", "timeout"}, {"text", "no answer to the tap"}});
    }

    void run(const Command& c) {
        if (c.verb == "play") return play();
        if (c.verb == "wait-turn") {
            if (!hearUntil([&] { return follower_.ended() || follower_.nextTapOfMine(); }, kMatchWait))
                write({{"kind", "room"}, {"what", "timeout"}, {"text", "the turn did not come"}});
            return;
        }
        if (c.verb == "state") {
            nlohmann::ordered_json r{{"kind", "state"}};
            if (follower_.copy())
                for (auto& [k, v] : follower_.copy()->board().items()) r[k] = v;
            return write(r);
        }
        if (c.verb == "tap") {
            if (!follower_.seated())
                return write({{"kind", "room"}, {"what", "fault"}, {"text", "no seat to tap for"}});
            return tapAndHear(follower_.seat().token, c.argument);
        }
        if (c.verb == "forge") {
            std::string token = newSeatToken();
            return tapAndHear(token, c.argument);
        }
        if (c.verb == "flood") {
            unsigned long long n = 0;
            runopts::parseUnsigned(c.argument, kMaxFlood, n);
            const std::string ask = protocol::write(protocol::Join{"ACDEFG"});
            for (unsigned long long i = 0; i < n && !link_.closed(); ++i) {
                if (!link_.send(ask, kAnswerWait)) break;
                // Now and then the answers so far are heard, and with them a close.
                if (i % 64 == 63)
                    while (hearOne(milliseconds(1))) {}
            }
            // The server cuts a flood off: hear until it closes.
            hearUntil([] { return false; }, kAnswerWait);
        }
    }

    // Acts for the seat until the match ends: whenever the room waits for this seat, its tap.
    void play() {
        if (!follower_.seated())
            return write({{"kind", "room"}, {"what", "fault"}, {"text", "no seat to play"}});
        const auto deadline = Clock::now() + kMatchWait;
        std::uint64_t tappedAt = UINT64_MAX;
        while (!follower_.ended() && !link_.closed() && Clock::now() < deadline) {
            auto mine = follower_.nextTapOfMine();
            // One tap for each settled frame: the next waits for the room's answer to it.
            if (mine && follower_.copy()->frame() != tappedAt &&
                follower_.copy()->frame() == follower_.settledFrame()) {
                tappedAt = follower_.copy()->frame();
                sendTap(follower_.seat().token, *mine);
            }
            hearOne(kMessageWait);
        }
        if (!follower_.ended())
            write({{"kind", "room"}, {"what", "timeout"}, {"text", "the match did not end"}});
    }

    void write(nlohmann::ordered_json fields) {
        nlohmann::ordered_json r;
        double t = follower_.copy() ? static_cast<double>(follower_.copy()->frame()) / 60.0 : 0.0;
        r["t"] = std::round(t * 1e6) / 1e6;
        for (auto& [k, v] : fields.items()) r[k] = v;
        std::cout << r.dump() << '\n';
        std::cout.flush();
    }

private:
    RoomLink& link_;
    RoomFollower& follower_;
    std::vector<std::string> refusals_;
    std::size_t myInputs_ = 0;
    bool closedWritten_ = false;
};

}  // namespace

bool asksForRoom(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--server") == 0) return true;
    return false;
}

int runOnlineHeadless(int argc, char** argv) {
    Options o;
    std::string error;
    if (!parseOptions(argc, argv, o, error)) return (std::fprintf(stderr, "ludo: %s\n", error.c_str()), 2);
    // A script file is checked whole first; standard input is taken a command at a time as it
    // comes, so that whoever drives the client can wait for what the room does in between.
    std::vector<Command> script;
    if (o.script != "-") {
        std::ifstream file(o.script);
        if (!file) return (std::fprintf(stderr, "ludo: %s: cannot be read\n", o.script.c_str()), 2);
        if (!parseScript(file, script, error))
            return (std::fprintf(stderr, "ludo: %s: %s\n", o.script.c_str(), error.c_str()), 2);
    }
    RoomLink link;
    if (!link.connect(o.server, o.origin, kAnswerWait, error))
        return (std::fprintf(stderr, "ludo: --server: %s\n", error.c_str()), 1);
    RoomFollower follower(paths::assetDir(argc > 0 ? argv[0] : nullptr));
    Client client(link, follower);
    if (o.creating || !o.join.empty()) {
        protocol::Message ask =
            o.creating ? protocol::Message(o.create) : protocol::Message(protocol::Join{o.join});
        link.send(protocol::write(ask), kAnswerWait);
        // The seat, or the reason there is none.
        client.waitForSeat();
    }
    if (o.script != "-") {
        for (const Command& c : script) {
            if (c.verb == "quit") break;
            client.run(c);
        }
        return 0;
    }
    std::string line;
    Command c;
    for (int n = 1; std::getline(std::cin, line); ++n) {
        if (!parseCommand(line, n, c, error))
            return (std::fprintf(stderr, "ludo: standard input: %s\n", error.c_str()), 2);
        if (c.verb == "quit") break;
        if (c.verb.empty()) continue;
        client.run(c);
        // Every command's records are out before the next is read; this one says so.
        client.write({{"kind", "room"}, {"what", "done"}, {"command", c.verb}});
    }
    return 0;
}
