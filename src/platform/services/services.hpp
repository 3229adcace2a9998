#pragma once
#include <memory>
#include <string>

#include "platform/services/analytics_client.hpp"

class HouseAds;
class PushClient;
class Runtime;
struct ServiceConfig;

// The service clients the game talks to, owned by the session beside the runtime: the
// analytics client (its queue where the host keeps it, and `event` records), the advertising
// library and the push-messaging client (made at first use, on kept objects of their own), and
// the services' settings from config/services.json of the assets.
class Services {
public:
    explicit Services(Runtime& runtime);
    ~Services();
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    AnalyticsClient& analytics() { return analytics_; }
    // Read at first use; a bad file is one log line and the defaults.
    const ServiceConfig& config();
    void setConfig(const ServiceConfig& config);
    HouseAds& ads();
    PushClient& push();
    // The clients if something has used them (nothing is made by asking).
    HouseAds* existingAds() const { return ads_.get(); }
    PushClient* existingPush() const { return push_.get(); }
    // A random identifier made once and kept in the settings store: it names this installation
    // and nothing about the machine.
    std::string deviceUniqueIdentifier();

private:
    Runtime& runtime_;
    AnalyticsClient analytics_;
    std::unique_ptr<ServiceConfig> config_;
    std::unique_ptr<HouseAds> ads_;
    std::unique_ptr<PushClient> push_;
};
