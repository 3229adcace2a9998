/*
 * Ties a scene component to the push client from its start to its destruction. Starting adds two
 * callbacks and keeps their ids, which destruction needs to take them off again. An arriving
 * message is logged part by part, and its data pairs then go to the session's analytics wrapper,
 * which drops them until it has been initialised.
 */
#include "services/global_notification_handler.hpp"

#include "platform/scene/runtime.hpp"
#include "platform/services/services.hpp"
#include "services/analytics.hpp"
#include "services/analytics_params.hpp"

void GlobalNotificationHandler::InitializeFirebase() {
    PushClient& client = runtime().services().push();
    // Both lambdas hold a bare `this`, so neither may stay with the client after the component is
    // gone.
    messageHandler_ = client.addMessageReceived([this](const PushMessage& e) { OnMessageReceived(e); });
    tokenHandler_ = client.addTokenReceived([this](const std::string& t) { OnTokenReceived(t); });
    registered_ = true;
    client.subscribe(topic);
    runtime().log("Firebase Messaging Initialized");
}

void GlobalNotificationHandler::OnDestroy() {
    // A component destroyed before its start has added no handlers, and its ids still hold their
    // initial 0.
    if (!registered_) return;
    // The topic subscription stays.
    runtime().services().push().removeMessageReceived(messageHandler_);
    runtime().services().push().removeTokenReceived(tokenHandler_);
    registered_ = false;
}

void GlobalNotificationHandler::OnMessageReceived(const PushMessage& e) {
    Runtime& rt = runtime();
    rt.log("Received a new message");
    if (e.notification) {
        rt.log("title: " + e.notification->title);
        rt.log("body: " + e.notification->body);
        if (e.notification->androidChannelId)
            rt.log("android channel_id: " + *e.notification->androidChannelId);
    }
    if (!e.from.empty()) rt.log("from: " + e.from);
    if (e.link) rt.log("link: " + *e.link);
    // A message without data pairs ends here: it is logged but reported as no event.
    if (e.data.empty()) return;
    rt.log("data:");
    AnalyticsParams parameters;
    for (const auto& [key, value] : e.data) {
        rt.log("  " + key + ": " + value);
        parameters.set(key, value);
    }
    Analytics* analytics = Analytics::Instance(rt);
    if (!parameters.empty() && analytics) analytics->LogAnalytics("NotificationLaunch", parameters);
}

void GlobalNotificationHandler::OnTokenReceived(const std::string& /*token*/) {
    runtime().log("Received Registration Token");
}
