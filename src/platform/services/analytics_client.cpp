/*
 * Turns each logged event into one JSON line and hands it to a sink, a queue or both, and reads
 * such lines back. Both logEvent forms meet in log(), which attaches the current user id and
 * properties, encodes the event once and passes the same text to lineSink and then the queue. The
 * queue is built from the stored storage object when first asked for. encode() and decode() mirror
 * each other, so a change to the line's shape has to be made in both.
 */
#include "platform/services/analytics_client.hpp"

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/io/dev_log.hpp"
#include "platform/services/analytics_queue.hpp"
#include "platform/services/analytics_upload.hpp"

namespace {
using json = nlohmann::ordered_json;

// Checked before the texts are taken out, because get<std::string>() throws on a JSON value of
// another type.
bool isTextPair(const json& v) {
    return v.is_array() && v.size() == 2 && v[0].is_string() && v[1].is_string();
}
}  // namespace

AnalyticsClient::AnalyticsClient(std::unique_ptr<QueueStorage> storage, DevLog& log)
    : devLog_(log), storage_(std::move(storage)) {}

// The uploader goes first: its request may still point into the queue's storage.
AnalyticsClient::~AnalyticsClient() { uploader_.reset(); }

void AnalyticsClient::setQueueStorage(std::unique_ptr<QueueStorage> storage) {
    storage_ = std::move(storage);
}

// Building the queue moves storage_ into it, so storage set after that point is held but not used
// by the existing queue.
AnalyticsQueue* AnalyticsClient::queue() {
    if (!queue_ && storage_) queue_ = std::make_unique<AnalyticsQueue>(std::move(storage_), devLog_);
    return queue_.get();
}

void AnalyticsClient::setUploader(std::unique_ptr<AnalyticsUploader> uploader) {
    uploader_ = std::move(uploader);
}

void AnalyticsClient::dispatchNow() {
    if (uploader_) uploader_->sendNow();
}

void AnalyticsClient::drainUploads(std::chrono::milliseconds limit) {
    if (uploader_) uploader_->drain(limit);
}

// A known name is overwritten in place, so names stay unique and keep the order in which they were
// first set.
void AnalyticsClient::setUserProperty(const std::string& name, const std::string& value) {
    for (auto& [n, v] : userProperties_)
        if (n == name) {
            v = value;
            return;
        }
    userProperties_.emplace_back(name, value);
}

void AnalyticsClient::logEvent(const std::string& name) { log(name, nullptr); }

void AnalyticsClient::logEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) {
    log(name, &parameters);
}

void AnalyticsClient::log(const std::string& name, const std::vector<AnalyticsParameter>* parameters) {
    // Comes before the collection check, so the listener also hears events that are then dropped.
    if (onEvent) onEvent(name, parameters);
    if (!collectionEnabled_) return;
    AnalyticsQueue* kept = queue();
    // With neither a queue nor a sink, the copying and encoding below are skipped.
    if (!kept && !lineSink) return;
    LoggedAnalyticsEvent event;
    event.name = name;
    event.hasParameters = parameters != nullptr;
    if (parameters) event.parameters = *parameters;
    event.userId = userId_;
    // A copy taken now: properties changed later do not alter events already logged.
    event.userProperties = userProperties_;
    const std::string line = encode(event);
    if (lineSink) lineSink(line);
    if (!kept) return;
    kept->push(line);
    // Runs after the push, so a handler that looks at the queue finds the event there.
    if (onQueued) onQueued();
}

// Parameters are an array of pairs, which keeps their order and any repeated names: event "a" with
// k=v becomes {"name":"a","params":[["k","v"]]}.
std::string AnalyticsClient::encode(const LoggedAnalyticsEvent& event) {
    json line;
    line["name"] = event.name;
    if (event.hasParameters) {
        // Written even when there are no parameters, since decode() sets hasParameters from the
        // presence of this member.
        line["params"] = json::array();
        for (const AnalyticsParameter& p : event.parameters)
            line["params"].push_back(json::array({p.name, p.value}));
    }
    if (!event.userId.empty()) line["user_id"] = event.userId;
    if (!event.userProperties.empty()) {
        line["user_properties"] = json::object();
        for (const auto& [n, v] : event.userProperties) line["user_properties"][n] = v;
    }
    // Texts that are not UTF-8 (from outside the game) are kept with replacement characters
    // rather than refused.
    return line.dump(-1, ' ', false, json::error_handler_t::replace);
}

bool AnalyticsClient::decode(const std::string& text, LoggedAnalyticsEvent& out) {
    // With exceptions off, malformed text yields a discarded value instead of a throw.
    json line = json::parse(text, nullptr, false);
    if (line.is_discarded() || !line.is_object()) return false;
    if (!line.contains("name") || !line["name"].is_string()) return false;
    LoggedAnalyticsEvent event;
    event.name = line["name"].get<std::string>();
    // The queue's id, when there is one, is a text.
    if (line.contains("id") && !line["id"].is_string()) return false;
    event.hasId = line.contains("id");
    if (line.contains("params")) {
        const json& params = line["params"];
        if (!params.is_array()) return false;
        for (const json& p : params) {
            if (!isTextPair(p)) return false;
            event.parameters.push_back({p[0].get<std::string>(), p[1].get<std::string>()});
        }
        event.hasParameters = true;
    }
    if (line.contains("user_id")) {
        if (!line["user_id"].is_string()) return false;
        event.userId = line["user_id"].get<std::string>();
    }
    if (line.contains("user_properties")) {
        const json& props = line["user_properties"];
        if (!props.is_object()) return false;
        for (auto& [n, v] : props.items()) {
            if (!v.is_string()) return false;
            event.userProperties.emplace_back(n, v.get<std::string>());
        }
    }
    // Assigned only once every check has passed, so a refused line leaves `out` untouched.
    out = std::move(event);
    return true;
}

std::vector<LoggedAnalyticsEvent> readAnalyticsLog(const std::string& path, std::size_t* skipped) {
    std::vector<LoggedAnalyticsEvent> events;
    std::size_t bad = 0;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    // A last line without a line break is still read, and counts as an event if it decodes.
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        LoggedAnalyticsEvent event;
        if (AnalyticsClient::decode(line, event))
            events.push_back(std::move(event));
        else
            ++bad;
    }
    if (skipped) *skipped = bad;
    return events;
}
