#pragma once
#include <chrono>
#include <memory>
#include <string>

// One HTTP POST at a time to the analytics collector, run beside the game's thread: on desktop
// on a thread of its own (libcurl), in the browser by fetch. The game's thread starts a request
// and later asks, without waiting, whether it has finished; nothing of the game is touched by
// the request. Redirects are not followed, and the answer is read up to kMaxAnswerBytes (a
// longer one fails the request), within kTimeout.
class AnalyticsTransport {
public:
    struct Result {
        bool ok = false;    // the collector answered 2xx in time
        long status = 0;    // its HTTP status, 0 when none came
        std::string error;  // what went wrong, for the log
    };

    static constexpr std::size_t kMaxAnswerBytes = 64 * 1024;
    static constexpr std::chrono::seconds kConnectTimeout{10};
    static constexpr std::chrono::seconds kTimeout{30};

    virtual ~AnalyticsTransport() = default;
    // Starts a POST of a JSON body; only while no request is running.
    virtual void post(const std::string& address, std::string body) = 0;
    // Whether the request started last has finished (its result is waiting). Never blocks.
    virtual bool finished() const = 0;
    // The finished request's result; the transport is idle again.
    virtual Result take() = 0;
    // Waits up to `limit` of real time for the request to finish: for the end of a headless
    // run only, when no frame is left to run. A browser cannot wait: it answers at once.
    virtual bool waitFinished(std::chrono::milliseconds limit) = 0;
};

// The platform's transport (libcurl on desktop, fetch in the browser).
std::unique_ptr<AnalyticsTransport> makeAnalyticsTransport();
