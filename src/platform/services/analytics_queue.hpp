#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/io/queue_storage.hpp"

class DevLog;

// The queue as a file: appended with one write a line batch, replaced through a new file
// renamed over it. Never followed through a symbolic link; readable by its owner alone.
class FileQueueStorage : public QueueStorage {
public:
    explicit FileQueueStorage(std::string path) : path_(std::move(path)) {}
    ~FileQueueStorage() override;
    bool read(std::string& text, std::string& error) override;
    bool append(std::string_view lines, std::string& error) override;
    bool replace(std::string_view text, std::string& error) override;
    std::optional<std::string> setAside() override;
    std::string name() const override { return path_; }

    // A file larger than this is not a queue this game wrote: it is set aside unread.
    static constexpr std::size_t kMaxReadSize = 64 * 1024 * 1024;

private:
    void closeFile();
    std::string path_;
    int fd_ = -1;
};

// One queued event: its id and its line (without the line break).
struct QueuedEvent {
    std::string id;
    std::string line;
};

// How many events, and how many bytes of their lines, the queue holds at most.
struct AnalyticsQueueLimits {
    std::size_t maxEvents = 10000;
    std::size_t maxBytes = 1024 * 1024;
};

// The events waiting to reach the analytics service, oldest first, mirrored in its storage. Its
// lines are read when something needs them (an upload, an acknowledgement, the bound); until
// then new events are appended to the stored whole lines. It is bounded: past maxEvents events or
// maxBytes of lines (AnalyticsQueueLimits), the oldest are dropped (down to seven eighths of the bound, so
// that a full queue is not rewritten for every event) and one developer-log line says how many. A storage
// whose text is not such a queue (a line that is not an event of this client, other than one cut short at the
// very end by a kill) is set aside with one log line, and the whole events it held are kept.
class AnalyticsQueue {
public:
    using Limits = AnalyticsQueueLimits;

    AnalyticsQueue(std::unique_ptr<QueueStorage> storage, DevLog& log, Limits limits = {});

    // Adds an event's line ({"name":...}), giving it an id of its own as its first member;
    // answers the id.
    std::string push(const std::string& line);
    // The queued events, oldest first (read from the storage at first use).
    const std::deque<QueuedEvent>& events();
    // Removes the oldest events as long as their ids are among `ids` (a batch the service
    // acknowledged; some of it may have been dropped by the bound meanwhile).
    void removeAcknowledged(const std::vector<std::string>& ids);
    // Removes one event that cannot be sent (its line is not an event), keeping it aside.
    void removeBroken(const std::string& id);
    std::size_t bytes() const { return bytes_; }
    QueueStorage& storage() { return *storage_; }

    // The id inside a line as this client writes it ({"id":"...",...}); empty when the line
    // does not start so.
    static std::string idOfLine(std::string_view line);

private:
    void load();
    // Learns the stored text's size and number of lines, for appends before load().
    void measure();
    std::string newId();
    static std::string withId(const std::string& id, const std::string& line);
    // Drops the oldest events while the queue is over its bound; whether it dropped any.
    bool trim();
    void rewrite();
    std::string text() const;
    void report(const std::string& error);

    std::unique_ptr<QueueStorage> storage_;
    DevLog& log_;
    Limits limits_;
    bool loaded_ = false;
    bool measured_ = false;
    std::size_t storedBytes_ = 0;   // before load(): of the stored text
    std::size_t storedEvents_ = 0;  // before load(): its lines
    std::deque<QueuedEvent> events_;
    std::size_t bytes_ = 0;  // of the lines with their breaks
    bool failed_ = false;    // a write failed: reported once until one succeeds
    bool dirty_ = false;     // the storage misses a change: the next one rewrites it whole
    std::string prefix_;     // of this run's ids
    std::uint64_t count_ = 0;
};
