#pragma once
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/services/analytics_transport.hpp"

class AnalyticsQueue;
class DevLog;
class Runtime;
class Services;

// Sends the queued analytics events to the studio's collector in batches, on the game's thread
// and its virtual clock, the request itself running beside it (AnalyticsTransport). One request
// at a time; a batch at most every kBatchSeconds while events come, or at once when asked
// (the board scene ends); the events of a batch leave the queue only when the collector
// answers with success. A failure or a timeout keeps them and tries again after a pause that
// starts at kFirstBackoff and doubles up to kMaxBackoff. The batch format is in the README.
class AnalyticsUploader {
public:
    static constexpr double kBatchSeconds = 5;
    static constexpr double kFirstBackoff = 1;
    static constexpr double kMaxBackoff = 300;
    static constexpr std::size_t kMaxBatchEvents = 500;
    static constexpr std::size_t kMaxBatchBytes = 256 * 1024;

    // `now` is the game's clock in seconds.
    AnalyticsUploader(AnalyticsQueue& queue, std::unique_ptr<AnalyticsTransport> transport,
                      std::string address, std::string appId, DevLog& log, std::function<double()> now);

    // Whether step() has anything to do now: a result waiting, or a batch due. Cheap.
    bool due() const;
    // Takes a finished request's result, and starts the next batch when one is due.
    void step();
    // Sends what is queued as soon as the request in flight (if any) is done, unless the
    // collector is failing (its pause holds).
    void sendNow();
    // The end of a run: for up to `limit` of real time, sends what is left, batch after batch,
    // and stops at the first failure. What does not reach the collector stays queued.
    void drain(std::chrono::milliseconds limit);

    bool inFlight() const { return inFlight_; }
    // The pause before the next attempt after failures (0 while the collector answers).
    double backoff() const { return backoff_; }

    // Whether an address may receive the events: https anywhere, http only on this machine's
    // loopback (for tests and local use), with no user name or password in it. False with why.
    static bool allowedAddress(const std::string& address, std::string& why);

private:
    void start();
    // Handles the finished request; whether it succeeded.
    bool finish();

    AnalyticsQueue& queue_;
    std::unique_ptr<AnalyticsTransport> transport_;
    std::string address_;
    std::string appId_;
    DevLog& log_;
    std::function<double()> now_;
    bool inFlight_ = false;
    std::vector<std::string> sent_;  // the ids of the batch in flight
    double started_ = 0;             // when it was sent
    double nextAt_ = 0;              // no batch before this time
    bool again_ = false;             // send the rest at once when the one in flight is done
    double backoff_ = 0;
};

// Sets the analytics client of `services` up to upload, when the services configuration names a
// collector: at the first event queued, with a transport from `makeTransport` (the platform's
// by default) and a persistent object of the runtime that polls the uploader once a second.
void connectAnalyticsUpload(
    Runtime& runtime, Services& services,
    std::function<std::unique_ptr<AnalyticsTransport>()> makeTransport = makeAnalyticsTransport);
