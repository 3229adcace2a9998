/*
 * Packs queued analytics events into JSON batches, posts them to a collector and drops them from
 * the queue once it has accepted them. During play a once-a-second poll asks due() and calls
 * step(): start() builds and posts a batch, finish() takes the answer and sets nextAt_, the
 * earliest time for the next one. drain() runs the same pair in a loop but blocks on the
 * transport. sent_ and started_ describe the posted batch, so they must not change between start()
 * and finish(). The constructor does not check the address; connectAnalyticsUpload does so before
 * it builds an uploader.
 */
#include "platform/services/analytics_upload.hpp"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

#include "platform/io/dev_log.hpp"
#include "platform/scene/runtime.hpp"
#include "platform/services/analytics_client.hpp"
#include "platform/services/analytics_queue.hpp"
#include "platform/services/service_config.hpp"
#include "platform/services/service_host.hpp"
#include "platform/services/services.hpp"

namespace {
// The length limit comes before std::stoi so that the number cannot overflow. "255" and "007"
// pass; "256", "1234" and an empty part do not.
bool isDecimalByte(const std::string& part) {
    if (part.empty() || part.size() > 3 || !std::all_of(part.begin(), part.end(), ::isdigit)) return false;
    return std::stoi(part) <= 255;
}

// This machine's own addresses: the name localhost, 127.0.0.0/8 and [::1].
bool isLoopbackHost(std::string host) {
    std::transform(host.begin(), host.end(), host.begin(), ::tolower);
    if (host == "localhost" || host == "[::1]") return true;
    std::vector<std::string> parts{""};
    for (char c : host) {
        if (c == '.')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts.size() == 4 && parts[0] == "127" && std::all_of(parts.begin(), parts.end(), isDecimalByte);
}
}  // namespace

AnalyticsUploader::AnalyticsUploader(AnalyticsQueue& queue, std::unique_ptr<AnalyticsTransport> transport,
                                     std::string address, std::string appId, DevLog& log,
                                     std::function<double()> now)
    : queue_(queue),
      transport_(std::move(transport)),
      address_(std::move(address)),
      appId_(std::move(appId)),
      log_(log),
      now_(std::move(now)) {}

bool AnalyticsUploader::allowedAddress(const std::string& address, std::string& why) {
    // Comes first because ::tolower and ::isdigit below are defined only for values in the
    // unsigned char range, which a negative char is not.
    for (unsigned char c : address)
        if (c <= 0x20 || c >= 0x7f) return (why = "it holds a space or a character outside ASCII", false);
    std::string lower = address;
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    std::size_t schemeEnd = 0;
    bool https = false;
    if (lower.rfind("https://", 0) == 0) {
        https = true;
        schemeEnd = 8;
    } else if (lower.rfind("http://", 0) == 0) {
        schemeEnd = 7;
    } else {
        return (why = "it is not an https address", false);
    }
    const std::string rest = address.substr(schemeEnd);
    // Only the part before the first /, ? or # names the server, so an @ in the path is accepted
    // while one before the host is refused.
    const std::string authority = rest.substr(0, rest.find_first_of("/?#"));
    if (authority.find('@') != std::string::npos) return (why = "it holds a user name or password", false);
    std::string host = authority, port;
    // An IPv6 host has colons of its own, so its port is looked for after the bracket:
    // "[::1]:8080" gives host "[::1]" and port ":8080".
    if (!host.empty() && host[0] == '[') {
        std::size_t close = host.find(']');
        if (close == std::string::npos) return (why = "its host is not closed with ]", false);
        port = host.substr(close + 1);
        host = host.substr(0, close + 1);
    } else if (std::size_t colon = host.find(':'); colon != std::string::npos) {
        port = host.substr(colon);
        host = host.substr(0, colon);
    }
    if (host.empty() || host == "[]") return (why = "it names no host", false);
    if (!port.empty()) {
        const std::string digits = port.substr(1);
        // port still carries its first character, which must be a colon, so "[::1]80" fails here.
        // Five digits at most keep std::stol in range; ":0", ":65536" and a bare ":" are refused.
        bool ok = port[0] == ':' && !digits.empty() && digits.size() <= 5 &&
                  std::all_of(digits.begin(), digits.end(), ::isdigit) && std::stol(digits) >= 1 &&
                  std::stol(digits) <= 65535;
        if (!ok) return (why = "its port is not a number from 1 to 65535", false);
    }
    if (!https && !isLoopbackHost(host))
        return (why = "plain http is used only on this machine's loopback; use https", false);
    return true;
}

bool AnalyticsUploader::due() const {
    if (inFlight_) return transport_->finished();
    return now_() >= nextAt_ && !queue_.events().empty();
}

void AnalyticsUploader::step() {
    if (inFlight_) {
        if (!transport_->finished()) return;
        finish();
    }
    // finish() may just have cleared inFlight_ and moved nextAt_, so one call can both take a
    // result and post the next batch.
    if (!inFlight_ && now_() >= nextAt_ && !queue_.events().empty()) start();
}

void AnalyticsUploader::sendNow() {
    if (backoff_ > 0) return;
    if (inFlight_) {
        // The batch in flight may lack the newest events; finish() reads this flag and, on
        // success, drops the usual gap before the next batch.
        again_ = true;
        return;
    }
    nextAt_ = now_();
    step();
}

void AnalyticsUploader::start() {
    // The replace handler substitutes invalid UTF-8 in the app id, where the default one would
    // throw. Event lines are already JSON and are appended as they are.
    std::string body =
        "{\"app\":" + nlohmann::json(appId_).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
        ",\"events\":[";
    sent_.clear();
    std::vector<std::string> broken;
    for (const QueuedEvent& e : queue_.events()) {
        // Events beyond either limit stay queued for a later batch. The 3 in the size check covers
        // a comma and the closing "]}".
        if (sent_.size() >= kMaxBatchEvents) break;
        // Always at least one event, however large (the queue's bound caps it).
        if (!sent_.empty() && body.size() + e.line.size() + 3 > kMaxBatchBytes) break;
        // A line damaged after it was written would have the whole batch refused every time.
        LoggedAnalyticsEvent check;
        if (!AnalyticsClient::decode(e.line, check)) {
            broken.push_back(e.id);
            continue;
        }
        if (!sent_.empty()) body += ',';
        body += e.line;
        sent_.push_back(e.id);
    }
    body += "]}";
    // Done after the loop so that the queue does not change while it is being walked. If no usable
    // event was found, inFlight_ stays false, and drain() stops on that.
    for (const std::string& id : broken) queue_.removeBroken(id);
    if (sent_.empty()) return;
    started_ = now_();
    inFlight_ = true;
    transport_->post(address_, std::move(body));
}

bool AnalyticsUploader::finish() {
    AnalyticsTransport::Result result = transport_->take();
    inFlight_ = false;
    const double now = now_();
    if (result.ok) {
        queue_.removeAcknowledged(sent_);
        sent_.clear();
        if (backoff_ > 0) log_.log("analytics: the collector takes events again");
        backoff_ = 0;
        // The gap counts from the sending, not the answer: a batch sent at 10 and answered at 12
        // allows the next at 15, and one answered at 17 allows it at once.
        nextAt_ = again_ ? now : started_ + kBatchSeconds;
        again_ = false;
        return true;
    }
    // One line when the collector starts failing, not one per attempt.
    if (backoff_ == 0)
        log_.log("analytics: cannot send events to the collector (" + result.error +
                 "); they stay queued and are sent later");
    // Repeated failures give pauses of 1, 2, 4 and so on up to 256 seconds, then 300, because 512
    // is cut to the maximum.
    backoff_ = backoff_ == 0 ? kFirstBackoff : std::min(backoff_ * 2, kMaxBackoff);
    nextAt_ = now + backoff_;
    again_ = false;
    return false;
}

void AnalyticsUploader::drain(std::chrono::milliseconds limit) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + limit;
    for (;;) {
        if (!inFlight_) {
            if (queue_.events().empty()) return;
            // Called directly, so neither nextAt_ nor a pause after failures holds back the final
            // sending.
            start();
            if (!inFlight_) return;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // When time runs out the batch's events are still queued, since only finish() removes
        // them.
        if (left.count() <= 0 || !transport_->waitFinished(left)) return;
        if (!finish()) return;
    }
}

void connectAnalyticsUpload(Runtime& runtime, Services& services,
                            std::function<std::unique_ptr<AnalyticsTransport>()> makeTransport) {
    // Shared, so that copies of the callback agree on whether the set-up has been tried. It is set
    // before the checks below, so a refused address is logged once and not at every event.
    auto decided = std::make_shared<bool>(false);
    services.analytics().onQueued = [&runtime, &services, decided, makeTransport = std::move(makeTransport)] {
        if (*decided) return;
        *decided = true;
        const ServiceConfig& config = services.config();
        // No collector: the queue is the local file and nothing leaves the device.
        if (config.analyticsCollectorAddress.empty()) return;
        std::string why;
        if (!AnalyticsUploader::allowedAddress(config.analyticsCollectorAddress, why)) {
            runtime.log("analytics: the collector address is refused (" + why +
                        "); events stay in the local queue");
            return;
        }
        AnalyticsClient& client = services.analytics();
        AnalyticsQueue* queue = client.queue();
        if (!queue) return;
        auto uploader = std::make_unique<AnalyticsUploader>(
            *queue, makeTransport(), config.analyticsCollectorAddress, config.analyticsAppId,
            runtime.devLog(), [&runtime] { return runtime.now(); });
        // Taken before ownership moves to the client; the timer below uses this plain pointer, so
        // the client must keep the uploader for as long as the timer runs.
        AnalyticsUploader* u = uploader.get();
        client.setUploader(std::move(uploader));
        // Once a second of the game's clock: has the request ended, or is a batch due?
        ServiceHost& host = ServiceHost::make<ServiceHost>(runtime, "AnalyticsUpload");
        host.every(1.0, [u] {
            if (u->due()) u->step();
        });
    };
}
