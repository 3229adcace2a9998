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
class PushClient;

// A platform's own push service, where it has one in place of the local inbox (the web build:
// the browser's push subscription and the site's service worker). The host hands it out
// (Host::pushService).
class PushService {
public:
    virtual ~PushService() = default;
    // Asks for the device's registration token; the service hands it to PushClient::tokenArrived
    // when it has one, or says why not through the developer log.
    virtual void requestToken(PushClient& client, const std::string& serverKey) = 0;
    // The device was subscribed to a topic (kept beside the service's subscription).
    virtual void subscribed(const std::string& topic) = 0;
};

// The push-messaging client of the game. Its messages come from the platform's push service
// where the host has one (Host::pushService: the browser's subscription), and from the host's
// push folder where it keeps files (Host::pushFolder, push/ of the data folder):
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
    // The first token handler of the session registers the device: the token is made on the
    // first registration ever, and handed to the token handlers in the next frame.
    HandlerId addTokenReceived(TokenHandler handler);
    void removeTokenReceived(HandlerId id);
    void subscribe(const std::string& topic);

    const std::vector<std::string>& topics() const { return topics_; }
    std::size_t messageHandlerCount() const { return messageHandlers_.size(); }
    // Polls the inbox now (the client does so itself once a second of the clock).
    void poll();
    // For a host whose clock runs far ahead of real time: a poll that found the inbox as it was
    // stands for the next polls for this long in real time, until outsideMayHaveChanged(). Zero,
    // the default, polls every time.
    void trustQuietPollsFor(std::chrono::steady_clock::duration realTime) { trustQuietFor_ = realTime; }
    // Whoever drives the clock handed control to others (a script's next command, a test's
    // code): the next poll goes to the folder again.
    void outsideMayHaveChanged() { quietSince_.reset(); }

    // A message's text as the platform's push service handed it over. A message is handed to the
    // message handlers within a second, as one from the inbox; one that is not a message is
    // dropped with one developer-log line.
    void receive(const std::string& text);
    // The token the platform's push service made for the device.
    void tokenArrived(const std::string& token);

    static constexpr double kPollSeconds = 1.0;
    static constexpr std::size_t kMaxMessageSize = 64 * 1024;

private:
    // Whether the inbox has to be gone through: someone listens, and the folder is not known to
    // be as it was when it was last gone through with nothing left. One system call.
    bool inboxNeedsPoll();
    // Goes through the inbox as the last inboxNeedsPoll() found it; whether a file was handled.
    bool readInbox();
    void handle(int inboxFd, const std::function<int()>& rejectedFolder, const std::string& name);
    void reject(int inboxFd, int rejectedFd, const std::string& name, const std::string& why);
    void deliver(const PushMessage& message);
    void deliverToken();
    void handTokenOver(const std::string& token);
    bool deliverArrived();
    void watchArrived();
    std::string loadOrMakeToken();
    void readTopics();
    bool inboxUnchanged(const struct stat& now) const;

    Runtime& runtime_;
    PushService* service_;  // the platform's, or null
    std::string root_;      // the push folder, or empty
    ServiceHost* host_;
    HandlerId nextId_ = 1;
    std::vector<std::pair<HandlerId, MessageHandler>> messageHandlers_;
    std::vector<std::pair<HandlerId, TokenHandler>> tokenHandlers_;
    bool registered_ = false;
    std::vector<std::string> topics_;
    // Messages handed over by the platform's service, waiting for the next poll.
    std::vector<PushMessage> arrived_;
    bool watchingArrived_ = false;  // a poll for them is due (no data folder)
    // Files that could neither be removed nor moved aside: left alone from then on.
    std::set<std::string> stuck_;
    // The inbox folder as it was after it was last gone through with nothing left to do.
    bool sawInbox_ = false;
    struct stat inboxSeen_ {};
    std::chrono::steady_clock::duration trustQuietFor_{};
    std::optional<std::chrono::steady_clock::time_point> quietSince_;  // the last quiet poll
    struct Poll {
        std::chrono::system_clock::time_point at;
        struct stat inbox {};
        bool haveInbox = false;
    } poll_;
};
