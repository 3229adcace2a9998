#pragma once
#include <functional>
#include <string>
#include <string_view>

// The developer log: plain lines for developers, never shown to players. Each line goes to
// standard error and to whoever listens (the headless transcript).
class DevLog {
public:
    void log(std::string_view line);
    std::function<void(std::string_view)> listener;
    bool toStderr = true;
};
