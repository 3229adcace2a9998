#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

class DevLog;

// One text parameter of an event, as the client takes it.
struct AnalyticsParameter {
    std::string name;
    std::string value;
    friend bool operator==(const AnalyticsParameter&, const AnalyticsParameter&) = default;
};

// One event as the client keeps it on disk.
struct LoggedAnalyticsEvent {
    std::string name;
    bool hasParameters = false;  // logged through the with-parameters call, even with none
    std::vector<AnalyticsParameter> parameters;
    std::string userId;
    std::vector<std::pair<std::string, std::string>> userProperties;
};

// The local analytics client: it stands in for a hosted service's client library. Each logged
// event is one JSON line appended to its file, written with a single write call as it happens,
// so a crash loses at most the line being written; the reader skips such a torn line.
// While data collection is off, events are not kept (the service would not receive them).
class AnalyticsClient {
  public:
    // The client's predefined user property for how the user signed up.
    static constexpr const char* kUserPropertySignUpMethod = "sign_up_method";

    // `path` empty: the client keeps nothing on disk (in-process tests).
    AnalyticsClient(std::string path, DevLog& log);
    ~AnalyticsClient();
    AnalyticsClient(const AnalyticsClient&) = delete;
    AnalyticsClient& operator=(const AnalyticsClient&) = delete;

    void SetAnalyticsCollectionEnabled(bool enabled) { collectionEnabled_ = enabled; }
    void SetUserProperty(const std::string& name, const std::string& value);
    void SetUserId(const std::string& id) { userId_ = id; }
    void LogEvent(const std::string& name);
    void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters);

    bool collectionEnabled() const { return collectionEnabled_; }
    const std::string& userId() const { return userId_; }
    const std::string& path() const { return path_; }

    // Told of every event the client is asked to log, kept or not (the headless transcript);
    // `parameters` is null for an event logged without parameters.
    std::function<void(const std::string& name, const std::vector<AnalyticsParameter>* parameters)>
        onEvent;

    // Where kept lines go instead of the file, when set: a backend with no file of its own for
    // them (the web build hands them to the browser's console).
    std::function<void(const std::string& line)> lineSink;

    // The JSON line an event is kept as (without its line break).
    static std::string encode(const LoggedAnalyticsEvent& event);
    // Reads one kept line; false when it is not a whole event (a torn or foreign line).
    static bool decode(const std::string& line, LoggedAnalyticsEvent& out);

  private:
    void log(const std::string& name, const std::vector<AnalyticsParameter>* parameters);
    void append(const std::string& line);

    std::string path_;
    DevLog& devLog_;
    int fd_ = -1;
    bool failed_ = false;
    // The library's default: collection is on until the game turns it off.
    bool collectionEnabled_ = true;
    std::string userId_;
    std::vector<std::pair<std::string, std::string>> userProperties_;
};

// Every whole event of a kept file, oldest first. Lines that are not events (a line torn by a
// crash, stray text) are skipped and counted in `skipped`; a missing file holds no events.
std::vector<LoggedAnalyticsEvent> readAnalyticsLog(const std::string& path,
                                                   std::size_t* skipped = nullptr);
