#pragma once
#include <string>

#include "platform/scene/component.hpp"
#include "services/analytics_params.hpp"

class Runtime;

// The one analytics wrapper of a session: it switches the client's data collection on,
// identifies the device to it, and turns each event's parameter table into the client's call.
// The first wrapper to wake in the session becomes its `Instance` and lives across scene loads;
// a later copy removes itself. Events are sent only once the client has been initialised; earlier ones are
// dropped, not queued.
class Analytics : public Component {
public:
    // The session's kept wrapper; null before one has woken and after it has gone.
    static Analytics* Instance(Runtime& runtime);
    bool firebaseInitialized = false;

    void Awake() override;
    void OnDestroy() override;

    // Initialises the client; the menu calls it at each of its starts.
    void InitializeAnalytics();
    void InitializeFireBaseAnalytics();
    // Reports one event, or drops it while the client is not initialised.
    void LogAnalytics(const std::string& eventMane, const AnalyticsParams& parameters = {});
    // Converts and sends one event whatever `firebaseInitialized` says; callers test it first.
    void logFireBaseEvent(const std::string& eventName, const AnalyticsParams& parameters = {});

    // Asks the client to send what it has queued now rather than with its next batch.
    void SendQueuedEvents();

    const OperationTable& operations() const override;
};
