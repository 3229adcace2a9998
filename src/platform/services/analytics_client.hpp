#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class AnalyticsQueue;
class AnalyticsUploader;
class DevLog;
class QueueStorage;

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
    bool hasId = false;  // the line carries a queue id (of any shape)
};

// The analytics client: it stands in for a hosted service's client library. Each logged event
// goes, as it happens, into a bounded queue that survives the game being killed (see
// AnalyticsQueue): by default its file, one JSON line an event with an id of its own. When the
// services configuration names a collector, an uploader sends the queue there in batches and
// removes what arrived (see AnalyticsUploader); else the file is the events' last stop.
// While data collection is off, events are not kept (the service would not receive them).
class AnalyticsClient {
public:
    // The client's predefined user property for how the user signed up.
    static constexpr const char* kUserPropertySignUpMethod = "sign_up_method";

    // `storage` null: the client keeps nothing (in-process tests).
    AnalyticsClient(std::unique_ptr<QueueStorage> storage, DevLog& log);
    ~AnalyticsClient();
    AnalyticsClient(const AnalyticsClient&) = delete;
    AnalyticsClient& operator=(const AnalyticsClient&) = delete;

    void setAnalyticsCollectionEnabled(bool enabled) { collectionEnabled_ = enabled; }
    void setUserProperty(const std::string& name, const std::string& value);
    void setUserId(const std::string& id) { userId_ = id; }
    void logEvent(const std::string& name);
    void logEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters);

    bool collectionEnabled() const { return collectionEnabled_; }
    const std::string& userId() const { return userId_; }

    // Told of every event the client is asked to log, kept or not (the headless transcript);
    // `parameters` is null for an event logged without parameters.
    std::function<void(const std::string& name, const std::vector<AnalyticsParameter>* parameters)> onEvent;

    // Told of each line as it is kept (the web build hands them to the browser's console). The
    // lines carry no queue id.
    std::function<void(const std::string& line)> lineSink;
    // Where the queue lives from now on, in place of the one it was made with (a benchmark keeps
    // it in memory). Set before the first event.
    void setQueueStorage(std::unique_ptr<QueueStorage> storage);
    // Told after each event has been queued.
    std::function<void()> onQueued;

    // The queue, made at first use; null when events are not kept anywhere.
    AnalyticsQueue* queue();
    // Hands the queue to an uploader, from now on.
    void setUploader(std::unique_ptr<AnalyticsUploader> uploader);
    AnalyticsUploader* uploader() { return uploader_.get(); }
    // Sends the queued events now, when an uploader is set (the board scene has ended).
    void dispatchNow();
    // The end of a run: gives the uploader up to `limit` of real time to empty the queue.
    void drainUploads(std::chrono::milliseconds limit);

    // The JSON line an event is kept as (without its line break).
    static std::string encode(const LoggedAnalyticsEvent& event);
    // Reads one kept line; false when it is not a whole event (a torn or foreign line).
    static bool decode(const std::string& line, LoggedAnalyticsEvent& out);

private:
    void log(const std::string& name, const std::vector<AnalyticsParameter>* parameters);

    DevLog& devLog_;
    std::unique_ptr<QueueStorage> storage_;
    std::unique_ptr<AnalyticsQueue> queue_;
    std::unique_ptr<AnalyticsUploader> uploader_;
    // The library's default: collection is on until the game turns it off.
    bool collectionEnabled_ = true;
    std::string userId_;
    std::vector<std::pair<std::string, std::string>> userProperties_;
};

// Every whole event of a kept file, oldest first. Lines that are not events (a line torn by a
// crash, stray text) are skipped and counted in `skipped`; a missing file holds no events.
std::vector<LoggedAnalyticsEvent> readAnalyticsLog(const std::string& path, std::size_t* skipped = nullptr);
