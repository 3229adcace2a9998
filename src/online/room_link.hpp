#pragma once
#include <chrono>
#include <memory>
#include <string>

// A client's WebSocket to the room server: connect, send a message, wait for the next one; every
// wait has its deadline, so a silent or stalled server never holds the client.
class RoomLink {
public:
    RoomLink();
    ~RoomLink();
    // `address` is HOST:PORT; false with the reason if no connection opens within `timeout`.
    bool connect(const std::string& address, const std::string& origin, std::chrono::milliseconds timeout,
                 std::string& error);
    bool send(const std::string& text, std::chrono::milliseconds timeout);
    // The next message, waiting at most `timeout`; false on time out (try again) or once the
    // server closed the connection (closed() is true then, with its reason).
    bool receive(std::string& text, std::chrono::milliseconds timeout);
    bool closed() const;
    const std::string& closeReason() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
