#include "platform/services/analytics_queue.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <set>

#include "platform/io/dev_log.hpp"
#include "platform/services/analytics_client.hpp"

namespace {
bool writeAll(int fd, std::string_view text) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

std::string why() { return std::strerror(errno); }

bool isIdChar(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == '-'; }

// An old line's object alone: without the space JSON allows around it (a file edited by hand, or
// with Windows line ends) and the byte-order mark the JSON reader skips, so that its braces are
// its first and last bytes, where an id is put and found.
std::string_view objectOf(std::string_view line) {
    constexpr std::string_view mark = "\xEF\xBB\xBF";
    if (line.substr(0, mark.size()) == mark) line.remove_prefix(mark.size());
    constexpr std::string_view space = " \t\r";
    std::size_t first = line.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    return line.substr(first, line.find_last_not_of(space) - first + 1);
}

// An id no other run of the game on any device is likely to make: 64 random bits of this run,
// then the event's number in the run.
std::string runPrefix() {
    std::random_device device;
    std::uint64_t bits = (std::uint64_t(device()) << 32) ^ device();
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(bits));
    return text;
}
}  // namespace

FileQueueStorage::~FileQueueStorage() { closeFile(); }

void FileQueueStorage::closeFile() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool FileQueueStorage::read(std::string& text, std::string& error) {
    text.clear();
    // A replacement that a kill cut short is never renamed over the queue: only its leftover.
    ::unlink((path_ + ".new").c_str());
    int fd = ::open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return true;
        error = errno == ELOOP ? "a symbolic link, not a file" : "cannot be read: " + why();
        return false;
    }
    struct stat st {};
    bool ok = true;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        ok = (error = "not a regular file", false);
    else if (static_cast<std::size_t>(st.st_size) > kMaxReadSize)
        ok = (error = "larger than 64 MiB", false);
    char buf[65536];
    while (ok) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = (error = "cannot be read: " + why(), false);
        if (n <= 0) break;
        text.append(buf, static_cast<std::size_t>(n));
        if (text.size() > kMaxReadSize) ok = (error = "larger than 64 MiB", false);
    }
    ::close(fd);
    return ok;
}

bool FileQueueStorage::append(std::string_view lines, std::string& error) {
    if (fd_ < 0) {
        fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd_ < 0) return (error = "cannot open: " + why(), false);
    }
    // One write: the lines reach the file as they are logged, never half-buffered.
    if (writeAll(fd_, lines)) return true;
    error = "cannot write: " + why();
    // A line cut short is mended by the next replacement, which the queue asks for next.
    closeFile();
    return false;
}

bool FileQueueStorage::replace(std::string_view text, std::string& error) {
    closeFile();
    const std::string fresh = path_ + ".new";
    int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return (error = "cannot open " + fresh + ": " + why(), false);
    bool ok = writeAll(fd, text);
    if (!ok) error = "cannot write " + fresh + ": " + why();
    if (::close(fd) != 0 && ok) ok = (error = "cannot write " + fresh + ": " + why(), false);
    // The rename swaps the whole text at once: a kill before it leaves the old queue whole.
    if (ok && ::rename(fresh.c_str(), path_.c_str()) != 0)
        ok = (error = "cannot rename " + fresh + ": " + why(), false);
    if (!ok) ::unlink(fresh.c_str());
    return ok;
}

std::optional<std::string> FileQueueStorage::setAside() {
    closeFile();
    const std::string aside = path_ + ".damaged";
    if (::rename(path_.c_str(), aside.c_str()) != 0) return std::nullopt;
    return aside;
}

AnalyticsQueue::AnalyticsQueue(std::unique_ptr<QueueStorage> storage, DevLog& log, Limits limits)
    : storage_(std::move(storage)), log_(log), limits_(limits), prefix_(runPrefix()) {}

std::string AnalyticsQueue::idOfLine(std::string_view line) {
    constexpr std::string_view head = "{\"id\":\"";
    if (line.size() < head.size() + 3 || line.substr(0, head.size()) != head || line.back() != '}') return {};
    std::size_t end = line.find('"', head.size());
    if (end == std::string_view::npos || end == head.size() || end - head.size() > 64 ||
        line.compare(end, 2, "\",") != 0)
        return {};
    std::string_view id = line.substr(head.size(), end - head.size());
    if (!std::all_of(id.begin(), id.end(), isIdChar)) return {};
    return std::string(id);
}

std::string AnalyticsQueue::withId(const std::string& id, const std::string& line) {
    // Every event line is an object with at least its name, so it opens with "{" and a member.
    return "{\"id\":\"" + id + "\"," + line.substr(1);
}

std::string AnalyticsQueue::newId() { return prefix_ + "-" + std::to_string(++count_); }

void AnalyticsQueue::load() {
    loaded_ = true;
    std::string text, error;
    if (!storage_->read(text, error)) {
        std::optional<std::string> aside = storage_->setAside();
        log_.log("analytics: " + storage_->name() + " " + error + "; " +
                 (aside ? "set aside as " + *aside : "it could not be set aside") +
                 "; starting an empty queue");
        if (!aside) dirty_ = true;  // the next event replaces it
        return;
    }
    bool mend = false;  // the storage's text is to be written afresh
    std::size_t damaged = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            // Cut short by a kill while it was being written: that event was never logged.
            mend = true;
            break;
        }
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.empty()) {
            mend = true;  // nothing lost, but the stored text is to be what the queue holds
            continue;
        }
        std::string id = idOfLine(line);
        LoggedAnalyticsEvent old;
        // A line of the local file as it was before events had ids gets one now. The JSON
        // reader stops at a NUL byte, so a line holding one is damaged whatever comes before.
        if (id.empty() && line.find('\0') == std::string::npos && AnalyticsClient::decode(line, old) &&
            !old.hasId) {
            std::string_view object = objectOf(line);
            if (object.size() >= 2 && object.front() == '{' && object.back() == '}') {
                id = newId();
                line = withId(id, std::string(object));
                mend = true;
            }
        }
        if (id.empty()) {
            ++damaged;
            continue;
        }
        bytes_ += line.size() + 1;
        events_.push_back({std::move(id), std::move(line)});
    }
    if (damaged > 0) {
        std::optional<std::string> aside = storage_->setAside();
        log_.log("analytics: " + storage_->name() + " held " + std::to_string(damaged) +
                 (damaged == 1 ? " line that is not an event" : " lines that are not events") + "; " +
                 (aside ? "set aside as " + *aside : "it could not be set aside") + "; its " +
                 std::to_string(events_.size()) + " events are kept");
        mend = true;
    }
    if (trim()) mend = true;
    if (mend) rewrite();
}

const std::deque<QueuedEvent>& AnalyticsQueue::events() {
    if (!loaded_) load();
    return events_;
}

void AnalyticsQueue::measure() {
    measured_ = true;
    std::string text, error;
    // Anything but whole lines (or a text that cannot be read) is for the full reading to mend.
    if (!storage_->read(text, error) || (!text.empty() && text.back() != '\n')) return load();
    storedBytes_ = text.size();
    storedEvents_ = 0;
    // memchr goes through a line in a few steps where a loop over its bytes takes one a byte.
    for (const char* p = text.data();
         (p = static_cast<const char*>(std::memchr(p, '\n', text.data() + text.size() - p))); ++p)
        ++storedEvents_;
}

std::string AnalyticsQueue::push(const std::string& line) {
    std::string id = newId();
    std::string kept = withId(id, line);
    if (!loaded_) {
        // Until something needs the events themselves, a new one is appended to the stored
        // whole lines without reading them: a game started on a full queue does not go through
        // a megabyte of lines before its first event.
        if (!measured_) measure();
        const bool overBound =
            storedEvents_ + 1 > limits_.maxEvents || storedBytes_ + kept.size() + 1 > limits_.maxBytes;
        if (!loaded_ && !overBound && !dirty_) {
            std::string error;
            if (storage_->append(kept + "\n", error)) {
                failed_ = false;
                storedBytes_ += kept.size() + 1;
                ++storedEvents_;
                return id;
            }
            report(error);
            dirty_ = true;
        }
        if (!loaded_) load();
    }
    bytes_ += kept.size() + 1;
    events_.push_back({id, kept});
    if (trim() || dirty_) {
        rewrite();
    } else {
        std::string error;
        if (storage_->append(kept + "\n", error)) {
            failed_ = false;
        } else {
            report(error);
            dirty_ = true;
        }
    }
    return id;
}

void AnalyticsQueue::removeAcknowledged(const std::vector<std::string>& ids) {
    if (!loaded_) load();
    std::set<std::string> sent(ids.begin(), ids.end());
    bool removed = false;
    while (!events_.empty() && sent.count(events_.front().id)) {
        bytes_ -= events_.front().line.size() + 1;
        events_.pop_front();
        removed = true;
    }
    if (removed) rewrite();
}

void AnalyticsQueue::removeBroken(const std::string& id) {
    auto it = std::find_if(events_.begin(), events_.end(), [&](const QueuedEvent& e) { return e.id == id; });
    if (it == events_.end()) return;
    bytes_ -= it->line.size() + 1;
    events_.erase(it);
    log_.log("analytics: dropped the queued event " + id + ", which is not an event");
    rewrite();
}

bool AnalyticsQueue::trim() {
    if (events_.size() <= limits_.maxEvents && bytes_ <= limits_.maxBytes) return false;
    const std::size_t keepEvents = limits_.maxEvents - limits_.maxEvents / 8;
    const std::size_t keepBytes = limits_.maxBytes - limits_.maxBytes / 8;
    std::size_t dropped = 0;
    while (!events_.empty() && (events_.size() > keepEvents || bytes_ > keepBytes)) {
        bytes_ -= events_.front().line.size() + 1;
        events_.pop_front();
        ++dropped;
    }
    log_.log("analytics: the queue is full; dropped the " + std::to_string(dropped) +
             (dropped == 1 ? " oldest event" : " oldest events"));
    return true;
}

std::string AnalyticsQueue::text() const {
    std::string out;
    out.reserve(bytes_);
    for (const QueuedEvent& e : events_) {
        out += e.line;
        out += '\n';
    }
    return out;
}

void AnalyticsQueue::rewrite() {
    std::string error;
    if (storage_->replace(text(), error)) {
        failed_ = false;
        dirty_ = false;
    } else {
        report(error);
        dirty_ = true;
    }
}

void AnalyticsQueue::report(const std::string& error) {
    // Once: a full disk would otherwise fill the log with the same line per event.
    if (!failed_)
        log_.log("analytics: " + storage_->name() + ": " + error +
                 "; events are kept in memory and saved with the next one");
    failed_ = true;
}
