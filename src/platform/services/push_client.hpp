#pragma once
#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/services/push_message.hpp"

class Runtime;
class ServiceHost;

// The push-messaging client of the game, kept in the data folder under push/:
//   inbox/     messages arrive here as JSON files (see push_message.hpp), one a file;
//   rejected/  files that were not such messages are moved here;
//   token      the device's registration token, readable by its owner alone;
//   topics     the topics the device is subscribed to, one a line.
// About once a second of the virtual clock, while someone listens for messages, it hands every
// message in the inbox, oldest first, to the message handlers on the main thread and removes its
// file. Files are never followed through symbolic links. The token is never logged.
class PushClient {
public:
    using MessageHandler = std::function<void(const PushMessage&)>;
    using TokenHandler = std::function<void(const std::string& token)>;
    using HandlerId = unsigned;

    explicit PushClient(Runtime& runtime);
    ~PushClient();
    PushClient(const PushClient&) = delete;
    PushClient& operator=(const PushClient&) = delete;

    HandlerId addMessageReceived(MessageHandler handler);
    void removeMessageReceived(HandlerId id);
    // The first token handler of the process registers the device: the token is made on the
    // first registration ever, and handed to the token handlers in the next frame.
    HandlerId addTokenReceived(TokenHandler handler);
    void removeTokenReceived(HandlerId id);
    void Subscribe(const std::string& topic);

    const std::vector<std::string>& topics() const { return topics_; }
    std::size_t messageHandlerCount() const { return messageHandlers_.size(); }
    // Looks into the inbox now (the client does it itself once a second).
    void poll();
    // For a host whose clock runs far ahead of real time: a look that found the inbox as it was
    // stands for the next looks for this long in real time, until outsideMayHaveChanged(). Zero,
    // the default, looks every time.
    void trustQuietLooksFor(std::chrono::steady_clock::duration realTime) { trustQuietFor_ = realTime; }
    // Whoever drives the clock handed control to others (a script's next command, a test's
    // code): the next look goes to the folder again.
    void outsideMayHaveChanged() { quietSince_.reset(); }

    static constexpr double kPollSeconds = 1.0;
    static constexpr std::size_t kMaxMessageSize = 64 * 1024;

private:
    // Whether the inbox has to be gone through: someone listens, and the folder is not known to
    // be as it was when it was last gone through with nothing left. One system call.
    bool inboxNeedsLook();
    // Goes through the inbox as the last inboxNeedsLook() found it; whether a file was handled.
    bool lookThrough();
    void handle(int inboxFd, const std::function<int()>& rejectedFolder, const std::string& name);
    void reject(int inboxFd, int rejectedFd, const std::string& name, const std::string& why);
    void deliver(const PushMessage& message);
    void deliverToken();
    std::string loadOrMakeToken();
    void readTopics();
    bool inboxUnchanged(const struct stat& now) const;

    Runtime& runtime_;
    ServiceHost* host_;
    std::string root_;
    HandlerId nextId_ = 1;
    std::vector<std::pair<HandlerId, MessageHandler>> messageHandlers_;
    std::vector<std::pair<HandlerId, TokenHandler>> tokenHandlers_;
    bool registered_ = false;
    std::vector<std::string> topics_;
    // Files that could neither be removed nor moved aside: left alone from then on.
    std::set<std::string> stuck_;
    // The inbox folder as it was after it was last gone through with nothing left to do.
    bool sawInbox_ = false;
    struct stat inboxSeen_ {};
    std::chrono::steady_clock::duration trustQuietFor_{};
    std::optional<std::chrono::steady_clock::time_point> quietSince_;  // the last quiet look
    struct Look {
        std::chrono::system_clock::time_point at;
        struct stat inbox {};
        bool haveInbox = false;
    } look_;
};
