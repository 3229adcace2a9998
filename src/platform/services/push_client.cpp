#include "platform/services/push_client.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>

#include "platform/io/file_state.hpp"
#include "platform/io/settings_store.hpp"
#include "platform/scene/runtime.hpp"
#include "platform/services/service_config.hpp"
#include "platform/services/service_host.hpp"
#include "platform/services/services.hpp"

namespace {
// A folder's descriptor, closed when it goes.
struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

int openFolder(int at, const char* name) {
    return ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Reads a small regular file without following a symbolic link and without blocking on
// something that is not a file; false with what is wrong.
bool readSmallFile(int dir, const std::string& name, std::size_t max, std::string& out, std::string& error) {
    Fd f(::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (f.fd < 0) {
        error = errno == ELOOP ? "a symbolic link, not a regular file"
                               : std::string("cannot be read: ") + std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode)) return (error = "not a regular file", false);
    if (static_cast<std::size_t>(st.st_size) > max) return (error = "larger than 64 KiB", false);
    out.clear();
    char buf[8192];
    for (;;) {
        ssize_t n = ::read(f.fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return (error = std::string("cannot be read: ") + std::strerror(errno), false);
        if (n == 0) break;
        out.append(buf, static_cast<std::size_t>(n));
        // It may have grown since it was looked at.
        if (out.size() > max) return (error = "larger than 64 KiB", false);
    }
    return true;
}

// A file name as one log line can carry it: control characters become '?'.
std::string printable(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return out;
}

bool isTopicName(const std::string& topic) {
    if (topic.empty() || topic.size() > 900) return false;
    return std::all_of(topic.begin(), topic.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || (c != 0 && std::strchr("-_.~%", c));
    });
}

bool isToken(const std::string& token) {
    return token.size() == 64 && std::all_of(token.begin(), token.end(), [](char c) {
               return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f');
           });
}

struct Entry {
    struct timespec mtime;
    std::string name;
    bool operator<(const Entry& o) const {
        if (mtime.tv_sec != o.mtime.tv_sec) return mtime.tv_sec < o.mtime.tv_sec;
        if (mtime.tv_nsec != o.mtime.tv_nsec) return mtime.tv_nsec < o.mtime.tv_nsec;
        return name < o.name;
    }
};
}  // namespace

PushClient::PushClient(Runtime& runtime)
    : runtime_(runtime), service_(runtime.host().pushService()), root_(runtime.host().pushFolder()) {
    host_ = &ServiceHost::make<ServiceHost>(runtime, "PushClient");
    if (!root_.empty()) {
        // Made on the first run on this data folder; afterwards one stat says they are there (the
        // folder for rejected files is made again when it is needed and gone).
        struct stat st {};
        if (::fstatat(AT_FDCWD, (root_ + "/inbox").c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISDIR(st.st_mode))
            for (const std::string& dir : {root_, root_ + "/inbox", root_ + "/rejected"})
                ::mkdir(dir.c_str(), 0700);
    }
    readTopics();
    // The inbox is looked into once a second of the clock, as any timed call of the game runs.
    // With no push folder (the web page) nothing wakes the game each second: messages from the
    // platform's push service are looked for only while one waits (watchArrived).
    if (!root_.empty()) host_->every(kPollSeconds, [this] { poll(); });
}

PushClient::~PushClient() = default;

PushClient::HandlerId PushClient::addMessageReceived(MessageHandler handler) {
    messageHandlers_.emplace_back(nextId_, std::move(handler));
    return nextId_++;
}

void PushClient::removeMessageReceived(HandlerId id) {
    std::erase_if(messageHandlers_, [id](const auto& h) { return h.first == id; });
}

PushClient::HandlerId PushClient::addTokenReceived(TokenHandler handler) {
    tokenHandlers_.emplace_back(nextId_, std::move(handler));
    if (!registered_) {
        registered_ = true;
        host_->after(0, [this] { deliverToken(); });
    }
    return nextId_++;
}

void PushClient::removeTokenReceived(HandlerId id) {
    std::erase_if(tokenHandlers_, [id](const auto& h) { return h.first == id; });
}

void PushClient::subscribe(const std::string& topic) {
    if (!isTopicName(topic)) {
        runtime_.log("push: refused to subscribe to '" + printable(topic) +
                     "': not a topic name (letters, digits and -_.~%)");
        return;
    }
    if (std::find(topics_.begin(), topics_.end(), topic) != topics_.end()) return;
    topics_.push_back(topic);
    if (service_) service_->subscribed(topic);
    if (root_.empty()) return;
    std::string text, error;
    for (const std::string& t : topics_) text += t + "\n";
    if (!writeFileAtomically(root_ + "/topics", text, error))
        runtime_.log("push: the topic list could not be kept: " + error);
}

void PushClient::readTopics() {
    if (root_.empty()) return;
    Fd root(openFolder(AT_FDCWD, root_.c_str()));
    std::string text, error;
    if (root.fd < 0 || !readSmallFile(root.fd, "topics", kMaxMessageSize, text, error)) return;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string topic = text.substr(start, end - start);
        if (isTopicName(topic) && std::find(topics_.begin(), topics_.end(), topic) == topics_.end())
            topics_.push_back(topic);
        start = end + 1;
    }
}

std::string PushClient::loadOrMakeToken() {
    if (!root_.empty()) {
        Fd root(openFolder(AT_FDCWD, root_.c_str()));
        std::string text, error;
        if (root.fd >= 0 && readSmallFile(root.fd, "token", 256, text, error)) {
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
            if (isToken(text)) return text;
        }
    }
    // Made from the system's entropy, not the seeded game random: it identifies the device to
    // the service and must not be guessable or repeat across installations.
    std::random_device entropy;
    static constexpr const char* hex = "0123456789abcdef";
    std::string token;
    for (int i = 0; i < 8; ++i) {
        std::uint32_t v = entropy();
        for (int k = 0; k < 8; ++k) token += hex[(v >> (k * 4)) & 15];
    }
    if (!root_.empty()) {
        std::string error;
        if (!writeFileAtomically(root_ + "/token", token + "\n", error))
            runtime_.log("push: the registration token could not be kept: " + error);
    }
    return token;
}

void PushClient::deliverToken() {
    if (service_) return service_->requestToken(*this, runtime_.services().config().pushServerKey);
    handTokenOver(loadOrMakeToken());
}

void PushClient::tokenArrived(const std::string& token) {
    if (!token.empty()) handTokenOver(token);
}

void PushClient::handTokenOver(const std::string& token) {
    auto handlers = tokenHandlers_;
    for (auto& [id, handler] : handlers) {
        bool still = std::any_of(tokenHandlers_.begin(), tokenHandlers_.end(),
                                 [id = id](const auto& h) { return h.first == id; });
        if (still) handler(token);
    }
}

bool PushClient::inboxUnchanged(const struct stat& now) const {
    return sawInbox_ && looksTheSame(now, inboxSeen_);
}

void PushClient::poll() {
    deliverArrived();
    if (inboxNeedsPoll()) readInbox();
}

bool PushClient::inboxNeedsPoll() {
    if (root_.empty() || messageHandlers_.empty()) return false;
    // Going through the folder takes a dozen system calls, once a second of the virtual clock
    // (a thousand times a second in a simulated series of matches); one stat of the folder
    // itself says whether a file came, went or was renamed since it was last gone through.
    const auto now = std::chrono::steady_clock::now();
    if (quietSince_ && now - *quietSince_ < trustQuietFor_) return false;
    poll_.at = std::chrono::system_clock::now();
    poll_.haveInbox = ::fstatat(AT_FDCWD, (root_ + "/inbox").c_str(), &poll_.inbox, AT_SYMLINK_NOFOLLOW) == 0;
    if (!poll_.haveInbox) poll_.inbox = {};
    const bool quiet = poll_.haveInbox && inboxUnchanged(poll_.inbox);
    if (quiet) quietSince_ = now;
    return !quiet;
}

bool PushClient::readInbox() {
    const struct stat& inboxNow = poll_.inbox;
    sawInbox_ = false;
    Fd root(openFolder(AT_FDCWD, root_.c_str()));
    Fd inbox(root.fd < 0 ? -1 : openFolder(root.fd, "inbox"));
    if (inbox.fd < 0) return false;
    // The folder for files that are not messages, opened when the first such file is found.
    Fd rejected(-1);
    bool rejectedOpened = false;
    auto rejectedFolder = [&] {
        if (!rejectedOpened) {
            rejected.fd = openFolder(root.fd, "rejected");
            if (rejected.fd < 0 && errno == ENOENT && ::mkdirat(root.fd, "rejected", 0700) == 0)
                rejected.fd = openFolder(root.fd, "rejected");
        }
        rejectedOpened = true;
        return rejected.fd;
    };
    std::vector<Entry> entries;
    {
        int dupFd = ::dup(inbox.fd);
        DIR* dir = dupFd < 0 ? nullptr : ::fdopendir(dupFd);
        if (!dir) {
            if (dupFd >= 0) ::close(dupFd);
            return false;
        }
        while (dirent* e = ::readdir(dir)) {
            std::string name = e->d_name;
            // Dot files are still being written by whoever drops them (and "." and "..").
            if (name.empty() || name[0] == '.' || stuck_.count(name)) continue;
            struct stat st {};
            if (::fstatat(inbox.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            entries.push_back({st.st_mtim, name});
        }
        ::closedir(dir);
    }
    std::sort(entries.begin(), entries.end());
    std::size_t handled = 0;
    for (const Entry& e : entries) {
        if (messageHandlers_.empty()) break;
        handle(inbox.fd, rejectedFolder, e.name);
        ++handled;
    }
    // The folder as it was before this poll stands for it from now on, but only when its last
    // change is older than the file system's clock tick: a file dropped within the same tick
    // would leave its times as they are. Until then, and while files wait for a listener, the
    // folder is gone through every time.
    if (!poll_.haveInbox || handled < entries.size()) return handled > 0;
    auto changedAt = [](const struct timespec& t) {
        return std::chrono::system_clock::time_point(
            std::chrono::duration_cast<std::chrono::system_clock::duration>(
                std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec)));
    };
    const auto changed = std::max(changedAt(inboxNow.st_mtim), changedAt(inboxNow.st_ctim));
    if (poll_.at - changed < std::chrono::milliseconds(100)) return handled > 0;
    inboxSeen_ = inboxNow;
    sawInbox_ = true;
    return handled > 0;
}

void PushClient::handle(int inboxFd, const std::function<int()>& rejectedFolder, const std::string& name) {
    auto reject = [&](const std::string& why) { this->reject(inboxFd, rejectedFolder(), name, why); };
    struct stat st {};
    if (::fstatat(inboxFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return;
    if (S_ISLNK(st.st_mode)) return reject("a symbolic link, not a regular file");
    if (!S_ISREG(st.st_mode)) return reject("not a regular file");
    if (static_cast<std::size_t>(st.st_size) > kMaxMessageSize) return reject("larger than 64 KiB");
    std::string text, error;
    if (!readSmallFile(inboxFd, name, kMaxMessageSize, text, error)) return reject(error);
    PushMessage message;
    if (!parsePushMessage(text, message, error)) return reject(error);
    // Removed before it is handed over, so that a message is never handled twice.
    if (::unlinkat(inboxFd, name.c_str(), 0) != 0) {
        stuck_.insert(name);
        runtime_.log("push: message file '" + printable(name) +
                     "' cannot be removed from the inbox and is left alone: " + std::strerror(errno));
        return;
    }
    deliver(message);
}

void PushClient::reject(int inboxFd, int rejectedFd, const std::string& name, const std::string& why) {
    std::string line = "push: rejected '" + printable(name) + "': " + printable(why);
    bool moved = false;
    if (rejectedFd >= 0) {
        // Never over an earlier rejected file of the same name.
        std::string target = name;
        struct stat st {};
        for (int n = 2; ::fstatat(rejectedFd, target.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && n < 1000; ++n)
            target = name + "." + std::to_string(n);
        moved = ::renameat(inboxFd, name.c_str(), rejectedFd, target.c_str()) == 0;
    }
    if (!moved) {
        stuck_.insert(name);
        line += " (it cannot be moved to push/rejected/ and is left alone)";
    }
    runtime_.log(line);
}

void PushClient::receive(const std::string& text) {
    PushMessage message;
    std::string error;
    if (text.size() > kMaxMessageSize)
        error = "larger than 64 KiB";
    else if (!parsePushMessage(text, message, error))
        message = {};
    if (!error.empty())
        return runtime_.log("push: dropped a message that is not a push message: " + printable(error));
    arrived_.push_back(std::move(message));
    watchArrived();
}

// Without the steady poll, a second's wait, as the inbox's messages have; again each second
// while a message waits for a handler.
void PushClient::watchArrived() {
    if (!root_.empty() || watchingArrived_) return;
    watchingArrived_ = true;
    host_->after(kPollSeconds, [this] {
        watchingArrived_ = false;
        poll();
        if (!arrived_.empty()) watchArrived();
    });
}

bool PushClient::deliverArrived() {
    if (messageHandlers_.empty() || arrived_.empty()) return false;
    std::vector<PushMessage> now;
    now.swap(arrived_);
    for (const PushMessage& m : now) deliver(m);
    return true;
}

void PushClient::deliver(const PushMessage& message) {
    auto handlers = messageHandlers_;
    for (auto& [id, handler] : handlers) {
        bool still = std::any_of(messageHandlers_.begin(), messageHandlers_.end(),
                                 [id = id](const auto& h) { return h.first == id; });
        if (still) handler(message);
    }
}
