#include "platform/services/analytics_client.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/io/dev_log.hpp"

namespace {
using json = nlohmann::ordered_json;

bool isTextPair(const json& v) {
    return v.is_array() && v.size() == 2 && v[0].is_string() && v[1].is_string();
}
}  // namespace

AnalyticsClient::AnalyticsClient(std::string path, DevLog& log)
    : path_(std::move(path)), devLog_(log) {}

AnalyticsClient::~AnalyticsClient() {
    if (fd_ >= 0) ::close(fd_);
}

void AnalyticsClient::SetUserProperty(const std::string& name, const std::string& value) {
    for (auto& [n, v] : userProperties_)
        if (n == name) {
            v = value;
            return;
        }
    userProperties_.emplace_back(name, value);
}

void AnalyticsClient::LogEvent(const std::string& name) { log(name, nullptr); }

void AnalyticsClient::LogEvent(const std::string& name,
                               const std::vector<AnalyticsParameter>& parameters) {
    log(name, &parameters);
}

void AnalyticsClient::log(const std::string& name,
                          const std::vector<AnalyticsParameter>* parameters) {
    if (onEvent) onEvent(name, parameters);
    if (!collectionEnabled_ || (path_.empty() && !lineSink)) return;
    LoggedAnalyticsEvent event;
    event.name = name;
    event.hasParameters = parameters != nullptr;
    if (parameters) event.parameters = *parameters;
    event.userId = userId_;
    event.userProperties = userProperties_;
    if (lineSink) return lineSink(encode(event));
    append(encode(event) + "\n");
}

void AnalyticsClient::append(const std::string& line) {
    auto report = [this](const char* what) {
        // Once: a full disk would otherwise fill the log with the same line per event.
        if (!failed_)
            devLog_.Log("analytics: cannot " + std::string(what) + " " + path_ + ": " +
                        std::strerror(errno));
        failed_ = true;
    };
    if (fd_ < 0) {
        fd_ = ::open(path_.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) return report("open");
        // A line torn by an earlier crash is closed off, so it does not swallow the next event.
        off_t size = ::lseek(fd_, 0, SEEK_END);
        char last = '\n';
        if (size > 0 && ::pread(fd_, &last, 1, size - 1) == 1 && last != '\n' &&
            ::write(fd_, "\n", 1) != 1) {
            report("write");
            ::close(fd_);
            fd_ = -1;
            return;
        }
    }
    // One write per line: the event reaches the file as it happens, never half-buffered.
    const char* p = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        ssize_t n = ::write(fd_, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            report("write");
            // Opened again with the next event, which first closes off this torn line.
            ::close(fd_);
            fd_ = -1;
            return;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    failed_ = false;
}

std::string AnalyticsClient::encode(const LoggedAnalyticsEvent& event) {
    json line;
    line["name"] = event.name;
    if (event.hasParameters) {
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
    json line = json::parse(text, nullptr, false);
    if (line.is_discarded() || !line.is_object()) return false;
    if (!line.contains("name") || !line["name"].is_string()) return false;
    LoggedAnalyticsEvent event;
    event.name = line["name"].get<std::string>();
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
    out = std::move(event);
    return true;
}

std::vector<LoggedAnalyticsEvent> readAnalyticsLog(const std::string& path, std::size_t* skipped) {
    std::vector<LoggedAnalyticsEvent> events;
    std::size_t bad = 0;
    std::ifstream in(path, std::ios::binary);
    std::string line;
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
