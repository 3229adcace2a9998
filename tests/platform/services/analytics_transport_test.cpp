// The desktop transport against collectors that misbehave, on the loopback: one that answers
// slowly, with errors, with a huge body, or not at all. The game's frames go on while each holds
// its request, and the events leave the queue only when a collector answered with success.
#include "platform/services/analytics_transport.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/services/analytics_client.hpp"
#include "platform/services/analytics_queue.hpp"
#include "platform/services/analytics_upload.hpp"
#include "platform/services/service_config.hpp"
#include "services_fixture.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// A collector on the loopback that takes each request whole, then answers as it is told.
class BadCollector {
public:
    enum class Way { Slow, Error, HugeBody, Silent };

    explicit BadCollector(Way way) : way_(way) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 8);
        socklen_t size = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~BadCollector() {
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }
    std::string address() const { return "http://127.0.0.1:" + std::to_string(port_) + "/events"; }
    int requests() const { return requests_; }  // taken whole
    bool holding() const { return holding_; }   // one is taken and not yet answered
    static constexpr auto kSlowAnswer = std::chrono::milliseconds(1500);

private:
    bool readable(int fd) {
        pollfd p{fd, POLLIN, 0};
        return ::poll(&p, 1, 20) > 0;
    }
    void serve() {
        while (!stop_) {
            if (!readable(listener_)) continue;
            int c = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) continue;
            handle(c);
            ::close(c);
        }
    }
    void handle(int c) {
        std::string request;
        char buf[65536];
        std::size_t need = std::string::npos;
        while (!stop_ && (need == std::string::npos || request.size() < need)) {
            if (!readable(c)) continue;
            ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) return;
            request.append(buf, static_cast<std::size_t>(n));
            std::size_t head = request.find("\r\n\r\n");
            if (head != std::string::npos && need == std::string::npos) {
                std::size_t at = request.find("Content-Length: ");
                need = head + 4 + std::stoul(request.substr(at + 16));
            }
        }
        ++requests_;
        holding_ = true;
        // A client that has gone fails a send rather than holding this thread.
        timeval limit{0, 100000};
        ::setsockopt(c, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        auto send = [&](const std::string& text) { ::send(c, text.data(), text.size(), MSG_NOSIGNAL); };
        switch (way_) {
            case Way::Slow: {
                const auto until = Clock::now() + kSlowAnswer;
                while (!stop_ && Clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                holding_ = false;
                send("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}");
                break;
            }
            case Way::Error:
                holding_ = false;
                send(
                    "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\nConnection: "
                    "close\r\n\r\n");
                break;
            case Way::HugeBody: {
                holding_ = false;
                send("HTTP/1.1 200 OK\r\nContent-Length: 104857600\r\nConnection: close\r\n\r\n");
                const std::string chunk(1 << 16, 'x');
                // The client stops reading at its limit and goes: sending then fails.
                for (int i = 0; i < 1600 && !stop_; ++i)
                    if (::send(c, chunk.data(), chunk.size(), MSG_NOSIGNAL) < 0) break;
                break;
            }
            case Way::Silent:
                while (!stop_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
                break;
        }
        holding_ = false;
    }

    Way way_;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::atomic<bool> holding_{false};
};

TEST(AnalyticsTransport, ACollectorThatIsSlowFailsSendsTooMuchOrSaysNothingNeverStallsAFrame) {
    struct Case {
        const char* what;
        BadCollector::Way way;
        bool delivered;       // the events left the queue
        const char* logPart;  // in the one line of the failure
    };
    const Case cases[] = {
        {"slow", BadCollector::Way::Slow, true, nullptr},
        {"errors", BadCollector::Way::Error, false, "(it answered 500)"},
        {"a huge body", BadCollector::Way::HugeBody, false, "(its answer is larger than 64 KiB)"},
        {"nothing at all", BadCollector::Way::Silent, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BadCollector collector(c.way);
        auto runtime = std::make_unique<test::ServicesRuntime>();
        test::ServicesRuntime& s = *runtime;
        ServiceConfig config;
        config.analyticsCollectorAddress = collector.address();
        s.rt->services().setConfig(config);
        s.rt->services().analytics().logEvent("Launched");
        s.rt->services().analytics().logEvent("Game_Started", {{"Players", "4"}});

        // Frames at 60 a second of the game's clock, a few milliseconds of real time apart.
        int framesWhileHeld = 0;
        Clock::duration longest{};
        const auto until = Clock::now() + std::chrono::seconds(4);
        while (Clock::now() < until) {
            const auto start = Clock::now();
            s.frames(1);
            longest = std::max(longest, Clock::now() - start);
            if (collector.holding()) ++framesWhileHeld;
            if (c.delivered && s.rt->services().analytics().queue()->events().empty()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_GE(collector.requests(), 1);
        // Nothing waits for the collector: a frame takes a small part of the time it holds on.
        EXPECT_LT(longest, std::chrono::milliseconds(500));
        if (c.way == BadCollector::Way::Slow || c.way == BadCollector::Way::Silent) {
            EXPECT_GT(framesWhileHeld, 20) << "frames ran while the request was held";
        }
        EXPECT_EQ(s.rt->services().analytics().queue()->events().empty(), c.delivered);
        if (c.logPart) {
            ASSERT_EQ(s.logs.size(), 1u);
            EXPECT_NE(s.logs[0].find(c.logPart), std::string::npos) << s.logs[0];
            // It is tried again after its pause, and the pause has begun to grow.
            EXPECT_GE(collector.requests(), 2);
            EXPECT_GE(s.rt->services().analytics().uploader()->backoff(), 2);
        } else {
            EXPECT_TRUE(s.logs.empty());
        }
        // The end of the runtime does not wait for a request still held.
        const auto start = Clock::now();
        runtime.reset();
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
    }
}

}  // namespace
