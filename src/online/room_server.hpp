#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The room server: WebSocket on one address and port, rooms for 2 to 4 sides, one thread per
// processor. It serves rooms only.
struct ServerSettings {
    std::string address = "127.0.0.1";  // the loopback unless told otherwise
    unsigned short port = 0;            // 0: one the system picks (written out at start)
    int threads = 0;                    // 0: one per processor
    std::vector<std::string> origins;   // a browser's Origin must be one of these; none: no browser
    std::string assetDir;
    double messagesPerSecond = 20;  // a connection's steady rate; beyond its burst it is cut off
    double burst = 40;
    std::size_t maxRooms = 10000;  // open at once; beyond it a new room is refused
};

// Runs until the process is stopped; returns the exit status. `listening` is told the port once
// the server takes connections.
int runRoomServer(const ServerSettings& settings, void (*listening)(unsigned short port));
