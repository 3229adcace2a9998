#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/services/analytics_client.hpp"

class HouseAds;
class PushClient;
class PushService;
class Runtime;
struct ServiceConfig;

// The service clients the game talks to, owned by the session beside the runtime: the
// analytics client (its queue where the host keeps it, and `event` records), the advertising
// library and the push-messaging client (made at first use, on persistent objects of their own), and
// the services' settings from config/services.json of the assets; and what the game keeps for
// the session across scene loads (session<T>()).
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

    // The game's own value of type T for this session (its match settings, its cue sources, its
    // analytics wrapper ...): made when first asked for, gone with the session, never shared
    // with another session in the process. T is default-constructible.
    template <class T>
    T& session() {
        // A handful of types, asked for many times a frame: a short list, each type known by the
        // address of a constant of its own.
        const void* key = &sessionKey<T>;
        for (auto& [k, value] : session_)
            if (k == key) return *static_cast<T*>(value.get());
        session_.emplace_back(key, std::make_shared<T>());
        return *static_cast<T*>(session_.back().second.get());
    }

private:
    template <class T>
    static constexpr char sessionKey = 0;

    Runtime& runtime_;
    AnalyticsClient analytics_;
    std::unique_ptr<ServiceConfig> config_;
    std::unique_ptr<HouseAds> ads_;
    std::unique_ptr<PushClient> push_;
    std::vector<std::pair<const void*, std::shared_ptr<void>>> session_;
};
