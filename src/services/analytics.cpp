/*
 * Passes game events on to the analytics client, behind one flag. Other code reaches the wrapper
 * through a slot in the session, which waking fills and destruction empties, so callers have to
 * allow for null. `InitializeAnalytics` must run before `LogAnalytics` lets anything through, and
 * nothing here clears the flag again.
 */
#include "services/analytics.hpp"

#include <vector>

#include "platform/scene/runtime.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/services/services.hpp"

namespace {
// Where the session keeps its wrapper.
struct KeptAnalytics {
    Analytics* wrapper = nullptr;
};
}  // namespace

Analytics* Analytics::Instance(Runtime& runtime) {
    return runtime.services().session<KeptAnalytics>().wrapper;
}

void Analytics::Awake() {
    Analytics*& kept = runtime().services().session<KeptAnalytics>().wrapper;
    // Finding itself in the slot is no conflict; only a different holder makes this one the
    // duplicate. Returning before the assignment keeps the first wrapper, with its initialised
    // flag, in place.
    if (kept && kept != this) {
        runtime().destroy(gameObject());
        return;
    }
    kept = this;
    runtime().persistAcrossLoads(gameObject());
}

void Analytics::OnDestroy() {
    // Only the runtime going away ends the kept wrapper; nothing may point at it afterwards.
    Analytics*& kept = runtime().services().session<KeptAnalytics>().wrapper;
    // A duplicate that removes itself must not empty the slot of the wrapper that stays, hence the
    // comparison.
    if (kept == this) kept = nullptr;
}

void Analytics::InitializeAnalytics() { InitializeFireBaseAnalytics(); }

void Analytics::InitializeFireBaseAnalytics() {
    AnalyticsClient& client = runtime().services().analytics();
    runtime().log("Enabling data collection.");
    client.setAnalyticsCollectionEnabled(true);
    runtime().log("Set user properties.");
    client.setUserProperty(AnalyticsClient::kUserPropertySignUpMethod, "Google");
    client.setUserId(runtime().services().deviceUniqueIdentifier());
    // Set last, so that events pass only after the collection switch, the property and the user id
    // have been handed to the client.
    firebaseInitialized = true;
}

void Analytics::LogAnalytics(const std::string& eventMane, const AnalyticsParams& parameters) {
    if (!firebaseInitialized) return;
    logFireBaseEvent(eventMane, parameters);
}

void Analytics::logFireBaseEvent(const std::string& eventName, const AnalyticsParams& parameters) {
    AnalyticsClient& client = runtime().services().analytics();
    if (parameters.empty()) {
        client.logEvent(eventName);
        return;
    }
    // A table of a = 5, b = missing, c = true becomes the list a = "5", c = "True".
    std::vector<AnalyticsParameter> list;
    for (const auto& [name, value] : parameters)
        if (std::optional<std::string> text = analyticsText(value)) list.push_back({name, *text});
    // Sent through the with-parameters call even when every entry was skipped.
    client.logEvent(eventName, list);
}

void Analytics::SendQueuedEvents() { runtime().services().analytics().dispatchNow(); }

const OperationTable& Analytics::operations() const {
    static const OperationTable ops = {LUDO_OP(Analytics, InitializeAnalytics),
                                       LUDO_OP(Analytics, InitializeFireBaseAnalytics)};
    return ops;
}
