/*
 * Passes push requests to the page and its later answer back to the client that asked last.
 */
#include "platform/web/web_push_service.hpp"

#include "platform/scene/runtime.hpp"
#include "platform/web/app_bridge.hpp"

void WebPushService::requestToken(PushClient& client, const std::string& serverKey) {
    // Set before the page is asked, so that answer() finds the client whenever it comes.
    asker_ = &client;
    ludo_js_push_token(serverKey.c_str());
}

void WebPushService::subscribed(const std::string& topic) { ludo_js_push_topic(topic.c_str()); }

void WebPushService::answer(const std::string& token, const std::string& why) {
    if (token.empty()) {
        runtime_.log("push: no registration token: " + why);
        return;
    }
    if (asker_) asker_->tokenArrived(token);
}
