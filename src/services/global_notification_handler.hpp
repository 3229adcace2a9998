#pragma once
#include <string>

#include "platform/scene/component.hpp"
#include "platform/services/push_client.hpp"

// Hooks the scene into the push-messaging client: subscribes the device to `topic`, writes what
// each arriving message holds to the developer log, and reports a message's data pairs as the
// analytics event "NotificationLaunch". An ordinary scene component: its handlers are there
// while its scene is, and are added again (with the topic) each time such a scene starts.
class GlobalNotificationHandler : public Component {
public:
    std::string topic = "Ludo";

    void bind(Binder& b) override { b.text("topic", topic); }
    void Start() override { InitializeFirebase(); }
    void OnDestroy() override;

    // Adds both handlers to the client and subscribes to the topic.
    void InitializeFirebase();
    void OnMessageReceived(const PushMessage& e);
    // The token's value is neither logged nor used.
    void OnTokenReceived(const std::string& token);

private:
    bool registered_ = false;
    PushClient::HandlerId messageHandler_ = 0;
    PushClient::HandlerId tokenHandler_ = 0;
};
