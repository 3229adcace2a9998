#pragma once
#include "platform/services/push_client.hpp"

class Runtime;

// Push messaging in a browser: the registration token is the endpoint of the browser's push
// subscription, and messages come from the site's service worker (app/service_worker.js).
class WebPushService : public PushService {
public:
    explicit WebPushService(Runtime& runtime) : runtime_(runtime) {}
    void requestToken(PushClient& client, const std::string& serverKey) override;
    void subscribed(const std::string& topic) override;
    // The page's answer to requestToken: the endpoint, or why there is none.
    void answer(const std::string& token, const std::string& why);

private:
    Runtime& runtime_;
    PushClient* asker_ = nullptr;
};
