#include "online/room_server.hpp"

#include <algorithm>
#include <utility>  // Boost 1.74's coroutine support uses std::exchange without it

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "online/committed_die.hpp"
#include "online/protocol.hpp"
#include "online/room.hpp"

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;

namespace {

// The most answers kept for a connection that has not read the ones before.
constexpr std::size_t kMaxUnsent = 64;

// A room with the lock its connections take to reach it (they run on any of the threads).
struct LiveRoom {
    std::mutex lock;
    std::unique_ptr<Room> room;
    std::string code;
    // Since when nobody has been connected (under the server's connections lock).
    std::chrono::steady_clock::time_point emptySince = std::chrono::steady_clock::now();
};

// A room nobody is connected to is closed after this long, and at once when its match has ended.
constexpr std::chrono::minutes kIdleRoomLife{10};

class Connection;

// Every room by its code. Codes are random letters, never handed out twice by one server.
class Rooms {
public:
    std::shared_ptr<LiveRoom> create(const protocol::Create& ask, const std::string& assetDir,
                                     std::size_t maxRooms, std::string& error) {
        auto die = online::CommittedDie::fresh();
        std::uint8_t seed[8];
        if (!die || !online::systemRandom(seed, sizeof seed)) return (error = "no randomness", nullptr);
        std::uint64_t matchSeed = 0;
        for (std::uint8_t b : seed) matchSeed = matchSeed << 8 | b;
        matchSeed &= (std::uint64_t(1) << 53) - 1;
        std::string code;
        {
            std::lock_guard<std::mutex> guard(lock_);
            if (rooms_.size() >= maxRooms) return (error = "the server is full; try again later", nullptr);
            // Bounded: with 64 million codes, a collision is rare.
            for (int attempt = 0; attempt < 100 && code.empty(); ++attempt) {
                std::string c = newCode();
                if (!c.empty() && !used_.count(c)) code = c;
            }
            if (code.empty()) return (error = "no room code free", nullptr);
            used_.insert(code);  // a code is never given out again by this server
        }
        auto live = std::make_shared<LiveRoom>();
        live->code = code;
        live->room = std::make_unique<Room>(
            Room::Settings{code, ask.sides, ask.people, ask.level, matchSeed, assetDir}, *die);
        if (!live->room->start(error)) return nullptr;
        std::lock_guard<std::mutex> guard(lock_);
        rooms_[code] = live;
        std::fprintf(stderr, "ludo-server: room %s opened for %d sides, %d people\n", code.c_str(), ask.sides,
                     ask.people);
        return live;
    }
    // Closes the room; its code is not given out again by this server.
    void close(const std::string& code) {
        std::lock_guard<std::mutex> guard(lock_);
        if (rooms_.erase(code)) std::fprintf(stderr, "ludo-server: room %s closed\n", code.c_str());
    }
    std::vector<std::shared_ptr<LiveRoom>> all() {
        std::lock_guard<std::mutex> guard(lock_);
        std::vector<std::shared_ptr<LiveRoom>> out;
        for (auto& [code, live] : rooms_) out.push_back(live);
        return out;
    }
    std::shared_ptr<LiveRoom> find(const std::string& code) {
        std::lock_guard<std::mutex> guard(lock_);
        auto it = rooms_.find(code);
        return it == rooms_.end() ? nullptr : it->second;
    }

private:
    static std::string newCode() {
        std::uint8_t bytes[protocol::kRoomCodeLength];
        if (!online::systemRandom(bytes, sizeof bytes)) return {};
        std::string code;
        // 256 is not a multiple of 20: bytes of the last 16 values are drawn again below.
        for (std::uint8_t b : bytes) {
            if (b >= 240) return {};
            code += protocol::kRoomCodeLetters[b % protocol::kRoomCodeLetters.size()];
        }
        return code;
    }

    std::mutex lock_;
    std::map<std::string, std::shared_ptr<LiveRoom>> rooms_;
    std::set<std::string> used_;
};

struct Shared {
    ServerSettings settings;
    Rooms rooms;
    std::mutex connectionsLock;
    // Each room's connections, to tell them when the room has more to say.
    std::multimap<LiveRoom*, std::weak_ptr<Connection>> listeners;
};

// One client's WebSocket: reads its messages one at a time (at most a few kilobytes each, at a
// bounded rate), and sends it, in order, what is for it alone and then the room's history.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(tcp::socket socket, Shared& shared)
        : ws_(std::move(socket)), shared_(shared), tokens_(shared.settings.burst) {}

    void run() {
        net::dispatch(ws_.get_executor(), [self = shared_from_this()] { self->readRequest(); });
    }
    // The room has more to say: sends it from this connection's own thread.
    void notify() {
        net::post(ws_.get_executor(), [self = shared_from_this()] { self->pump(); });
    }

private:
    void readRequest() {
        beast::get_lowest_layer(ws_).expires_after(std::chrono::seconds(10));
        beast::http::async_read(beast::get_lowest_layer(ws_), buffer_, request_,
                                [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                    if (!ec) self->accept();
                                });
    }
    void accept() {
        auto origin = request_.find(beast::http::field::origin);
        if (origin != request_.end()) {
            const auto& allowed = shared_.settings.origins;
            std::string value(origin->value());
            if (std::find(allowed.begin(), allowed.end(), value) == allowed.end()) {
                // A page from elsewhere: refused before the WebSocket opens.
                auto response = std::make_shared<beast::http::response<beast::http::string_body>>(
                    beast::http::status::forbidden, request_.version());
                response->body() = "origin not allowed\n";
                response->prepare_payload();
                beast::http::async_write(
                    beast::get_lowest_layer(ws_), *response,
                    [self = shared_from_this(), response](beast::error_code, std::size_t) {
                        beast::error_code ignored;
                        beast::get_lowest_layer(self->ws_).socket().shutdown(tcp::socket::shutdown_both,
                                                                             ignored);
                    });
                return;
            }
        }
        if (!websocket::is_upgrade(request_)) return;
        beast::get_lowest_layer(ws_).expires_never();
        ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
        ws_.read_message_max(protocol::kMaxMessageSize);
        ws_.async_accept(request_, [self = shared_from_this()](beast::error_code ec) {
            if (!ec) self->read();
        });
    }

    void read() {
        ws_.async_read(incoming_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) return self->gone();
            std::string text = beast::buffers_to_string(self->incoming_.data());
            self->incoming_.consume(self->incoming_.size());
            if (!self->withinRate()) return self->close("too many messages");
            self->take(text);
            if (!self->closing_) self->read();
        });
    }

    // A token bucket: `burst` messages at once, refilled at the steady rate.
    bool withinRate() {
        auto now = std::chrono::steady_clock::now();
        double seconds = std::chrono::duration<double>(now - lastRefill_).count();
        lastRefill_ = now;
        tokens_ = std::min(shared_.settings.burst, tokens_ + seconds * shared_.settings.messagesPerSecond);
        if (tokens_ < 1) return false;
        tokens_ -= 1;
        return true;
    }

    void take(const std::string& text) {
        protocol::Message message;
        std::string reason;
        if (!protocol::read(text, message, reason)) return close("malformed message: " + reason);
        if (auto* create = std::get_if<protocol::Create>(&message)) {
            if (room_) return refuse("this connection already has a seat");
            auto live =
                shared_.rooms.create(*create, shared_.settings.assetDir, shared_.settings.maxRooms, reason);
            if (!live) return refuse(reason);
            return seat(live);
        }
        if (auto* join = std::get_if<protocol::Join>(&message)) {
            if (room_) return refuse("this connection already has a seat");
            auto live = shared_.rooms.find(join->room);
            if (!live) return refuse("no room of that code");
            return seat(live);
        }
        if (auto* tap = std::get_if<protocol::Tap>(&message)) {
            if (!room_) return refuse("no room joined");
            bool taken = false;
            {
                std::lock_guard<std::mutex> guard(room_->lock);
                taken = room_->room->tap(tap->token, tap->name, reason);
            }
            if (!taken) return refuse(reason);
            return tellRoom();
        }
        close("only a client's messages are taken");
    }

    void seat(const std::shared_ptr<LiveRoom>& live) {
        std::optional<protocol::Seat> seat;
        {
            std::lock_guard<std::mutex> guard(live->lock);
            seat = live->room->takeSeat();
        }
        if (!seat) return refuse("every seat of that room is taken");
        private_.push_back(protocol::write(*seat));
        room_ = live;
        {
            std::lock_guard<std::mutex> guard(shared_.connectionsLock);
            shared_.listeners.emplace(live.get(), weak_from_this());
        }
        tellRoom();
    }

    // Every connection of the room hears what is new.
    void tellRoom() {
        std::vector<std::shared_ptr<Connection>> others;
        {
            std::lock_guard<std::mutex> guard(shared_.connectionsLock);
            auto [from, to] = shared_.listeners.equal_range(room_.get());
            for (auto it = from; it != to; ++it)
                if (auto c = it->second.lock()) others.push_back(c);
        }
        for (auto& c : others) c->notify();
    }

    void refuse(const std::string& reason) {
        // A client that sends and never reads would have its answers pile up here.
        if (private_.size() >= kMaxUnsent) return close("answers not read");
        private_.push_back(protocol::write(protocol::Refused{reason.substr(0, protocol::kMaxReasonSize)}));
        pump();
    }

    // Sends the next message when none is on its way: this connection's own first, then the
    // room's history from where it left off.
    void pump() {
        if (writing_ || closing_) return;
        std::string next;
        if (!private_.empty()) {
            next = std::move(private_.front());
            private_.pop_front();
        } else if (room_) {
            std::lock_guard<std::mutex> guard(room_->lock);
            const auto& history = room_->room->history();
            if (sent_ < history.size()) next = history[sent_++];
        }
        if (next.empty()) return;
        writing_ = true;
        out_ = std::move(next);
        ws_.text(true);
        ws_.async_write(net::buffer(out_), [self = shared_from_this()](beast::error_code ec, std::size_t) {
            self->writing_ = false;
            if (ec) return self->gone();
            self->pump();
        });
    }

    // Closes this connection with the reason (its room plays on).
    void close(const std::string& reason) {
        if (closing_) return;
        closing_ = true;
        websocket::close_reason why(websocket::close_code::policy_error, reason.substr(0, 120));
        ws_.async_close(why, [self = shared_from_this()](beast::error_code) { self->gone(); });
    }

    // The connection has ended: the room no longer tells it anything, and a room left with
    // nobody connected after its match has ended is closed.
    void gone() {
        closing_ = true;
        if (!room_) return;
        bool empty = false;
        {
            std::lock_guard<std::mutex> guard(shared_.connectionsLock);
            auto [from, to] = shared_.listeners.equal_range(room_.get());
            for (auto it = from; it != to;) {
                auto c = it->second.lock();
                it = (!c || c.get() == this) ? shared_.listeners.erase(it) : std::next(it);
            }
            empty = shared_.listeners.count(room_.get()) == 0;
            if (empty) room_->emptySince = std::chrono::steady_clock::now();
        }
        bool ended = false;
        {
            std::lock_guard<std::mutex> guard(room_->lock);
            ended = room_->room->ended();
        }
        if (empty && ended) shared_.rooms.close(room_->code);
        room_.reset();
    }

    websocket::stream<beast::tcp_stream> ws_;
    Shared& shared_;
    beast::flat_buffer buffer_, incoming_;
    beast::http::request<beast::http::string_body> request_;
    std::shared_ptr<LiveRoom> room_;
    std::deque<std::string> private_;
    std::string out_;
    std::size_t sent_ = 0;
    bool writing_ = false, closing_ = false;
    double tokens_;
    std::chrono::steady_clock::time_point lastRefill_ = std::chrono::steady_clock::now();
};

void acceptNext(tcp::acceptor& acceptor, net::io_context& io, Shared& shared) {
    acceptor.async_accept(net::make_strand(io),
                          [&acceptor, &io, &shared](beast::error_code ec, tcp::socket socket) {
                              if (!ec) {
                                  // Taps are small and each waits for its answer: sent at once, not gathered.
                                  beast::error_code ignored;
                                  socket.set_option(tcp::no_delay(true), ignored);
                                  std::make_shared<Connection>(std::move(socket), shared)->run();
                              }
                              acceptNext(acceptor, io, shared);
                          });
}

// Every half minute: rooms nobody has been connected to for kIdleRoomLife are closed.
void sweepEvery(net::steady_timer& timer, Shared& shared) {
    timer.expires_after(std::chrono::seconds(30));
    timer.async_wait([&timer, &shared](beast::error_code ec) {
        if (ec) return;
        const auto now = std::chrono::steady_clock::now();
        for (auto& live : shared.rooms.all()) {
            bool idle = false;
            {
                std::lock_guard<std::mutex> guard(shared.connectionsLock);
                idle = shared.listeners.count(live.get()) == 0 && now - live->emptySince >= kIdleRoomLife;
            }
            if (idle) shared.rooms.close(live->code);
        }
        sweepEvery(timer, shared);
    });
}

}  // namespace

int runRoomServer(const ServerSettings& settings, void (*listening)(unsigned short port)) {
    int threads =
        settings.threads > 0 ? settings.threads : static_cast<int>(std::thread::hardware_concurrency());
    threads = std::max(threads, 1);
    net::io_context io(threads);
    Shared shared{settings, {}, {}, {}};
    beast::error_code ec;
    auto address = net::ip::make_address(settings.address, ec);
    if (ec) {
        std::fprintf(stderr, "ludo-server: --bind: '%s' is not an address\n", settings.address.c_str());
        return 2;
    }
    tcp::acceptor acceptor(io);
    tcp::endpoint endpoint(address, settings.port);
    acceptor.open(endpoint.protocol(), ec);
    if (!ec) acceptor.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec) acceptor.bind(endpoint, ec);
    if (!ec) acceptor.listen(net::socket_base::max_listen_connections, ec);
    if (ec) {
        std::fprintf(stderr, "ludo-server: cannot listen on %s:%u: %s\n", settings.address.c_str(),
                     settings.port, ec.message().c_str());
        return 1;
    }
    listening(acceptor.local_endpoint().port());
    acceptNext(acceptor, io, shared);
    net::steady_timer sweep(io);
    sweepEvery(sweep, shared);
    std::vector<std::thread> pool;
    for (int i = 1; i < threads; ++i) pool.emplace_back([&io] { io.run(); });
    io.run();
    for (auto& t : pool) t.join();
    return 0;
}
