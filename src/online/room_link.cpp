/*
 * Turns asynchronous WebSocket operations into blocking calls with a deadline. Each call starts an
 * operation whose handler sets a flag, then runs the link's own io_context on the caller's thread
 * until that flag is set or time is up. No thread works in the background, so nothing advances
 * between calls. The context is shared, so a read left pending by receive can complete while send
 * is waiting; its result stays in Impl for the next receive.
 */
#include "online/room_link.hpp"

#include <utility>  // Boost 1.74's coroutine support uses std::exchange without it

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "online/protocol.hpp"

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;

struct RoomLink::Impl {
    net::io_context io;
    websocket::stream<beast::tcp_stream> ws{io};
    beast::flat_buffer buffer;
    // `reading` stays true across calls while a read is outstanding; `closed` is set by a failed
    // read and is final.
    bool reading = false, readDone = false, closed = false;
    beast::error_code readError;
    std::string closeReason;

    // Runs the context until `done` or the deadline; false on the deadline.
    template <class Done>
    bool runUntil(Done done, std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            // A context that has run out of work stops, and would run no further handlers until
            // restarted.
            if (io.stopped()) io.restart();
            auto left = deadline - std::chrono::steady_clock::now();
            if (left <= std::chrono::steady_clock::duration::zero()) return false;
            // Runs one handler at most, so `done` is tested again after each, including handlers
            // that belong to another operation.
            io.run_one_for(left);
        }
        return true;
    }
};

RoomLink::RoomLink() : impl_(std::make_unique<Impl>()) {}
// Defined here because destroying the unique_ptr needs the complete Impl, which the header only
// declares.
RoomLink::~RoomLink() = default;

bool RoomLink::connect(const std::string& address, const std::string& origin,
                       std::chrono::milliseconds timeout, std::string& error) {
    // Splits at the last colon: "localhost:9000" gives host "localhost" and port "9000".
    auto colon = address.rfind(':');
    if (colon == std::string::npos) return (error = "'" + address + "' is not HOST:PORT", false);
    std::string host = address.substr(0, colon), port = address.substr(colon + 1);
    Impl& m = *impl_;
    beast::error_code ec;
    tcp::resolver resolver(m.io);
    auto endpoints = resolver.resolve(host, port, ec);
    if (ec) return (error = address + ": " + ec.message(), false);
    bool done = false;
    beast::get_lowest_layer(m.ws).expires_after(timeout);
    beast::get_lowest_layer(m.ws).async_connect(endpoints, [&](beast::error_code e, const tcp::endpoint&) {
        ec = e;
        done = true;
    });
    // `ec` is read after the wait, so it holds the handler's result; if it is still clear, the
    // wait ran out and the text is "no answer".
    if (!m.runUntil([&] { return done; }, timeout) || ec)
        return (error = address + ": " + (ec ? ec.message() : "no answer"), false);
    // Small messages go out at once instead of being gathered. A failure here is not fatal: the
    // handshake's handler overwrites `ec`.
    beast::get_lowest_layer(m.ws).socket().set_option(tcp::no_delay(true), ec);
    done = false;
    m.ws.set_option(websocket::stream_base::decorator([origin](websocket::request_type& request) {
        if (!origin.empty()) request.set(beast::http::field::origin, origin);
    }));
    m.ws.async_handshake(host, "/", [&](beast::error_code e) {
        ec = e;
        done = true;
    });
    if (!m.runUntil([&] { return done; }, timeout) || ec)
        return (error = address + ": " + (ec ? ec.message() : "no answer"), false);
    // The deadline set for connecting would otherwise still apply to later reads and writes, and
    // end an idle link.
    beast::get_lowest_layer(m.ws).expires_never();
    // A longer message makes the read fail, which receive treats as the end of the link.
    m.ws.read_message_max(protocol::kMaxMessageSize);
    return true;
}

bool RoomLink::send(const std::string& text, std::chrono::milliseconds timeout) {
    Impl& m = *impl_;
    if (m.closed) return false;
    bool done = false;
    beast::error_code ec;
    m.ws.text(true);
    m.ws.async_write(net::buffer(text), [&](beast::error_code e, std::size_t) {
        ec = e;
        done = true;
    });
    // The write's buffer is `text`: it must end before this returns.
    if (!m.runUntil([&] { return done; }, timeout)) {
        // Cancelling makes the pending write finish with an error; the second wait lets its
        // handler run while `text`, `done` and `ec` still exist.
        beast::get_lowest_layer(m.ws).cancel();
        m.runUntil([&] { return done; }, std::chrono::seconds(1));
        return false;
    }
    return !ec;
}

bool RoomLink::receive(std::string& text, std::chrono::milliseconds timeout) {
    Impl& m = *impl_;
    if (m.closed) return false;
    // A read that outlasted an earlier call is still under way, so it is waited for again; a
    // stream allows only one read at a time.
    if (!m.reading) {
        m.reading = true;
        m.readDone = false;
        // Captures only Impl, never the caller's `text`, because this handler may run after the
        // call that started it has returned.
        m.ws.async_read(m.buffer, [&m](beast::error_code e, std::size_t) {
            m.readError = e;
            m.readDone = true;
        });
    }
    if (!m.runUntil([&] { return m.readDone; }, timeout)) return false;
    m.reading = false;
    if (m.readError) {
        m.closed = true;
        // Prefers the reason the server gave in its close frame, and falls back to the error's own
        // text when there is none.
        const auto& why = m.ws.reason().reason;
        m.closeReason = why.empty() ? m.readError.message() : std::string(why.data(), why.size());
        return false;
    }
    text = beast::buffers_to_string(m.buffer.data());
    // Emptied once copied, or the next message would be appended to this one.
    m.buffer.consume(m.buffer.size());
    return true;
}

bool RoomLink::closed() const { return impl_->closed; }
const std::string& RoomLink::closeReason() const { return impl_->closeReason; }
