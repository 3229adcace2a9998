/*
 * Ties the service clients to one runtime: analytics is wired up in the constructor, while the
 * settings, the advertising client and the push client are created on first request and then
 * reused. Analytics events go two ways, as structured records to the runtime and as lines to the
 * host.
 */
#include "platform/services/services.hpp"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

#include "platform/scene/runtime.hpp"
#include "platform/services/analytics_queue.hpp"
#include "platform/services/analytics_upload.hpp"
#include "platform/services/house_ads.hpp"
#include "platform/services/push_client.hpp"
#include "platform/services/service_config.hpp"

Services::Services(Runtime& runtime)
    : runtime_(runtime), analytics_(runtime.host().analyticsQueue(), runtime.devLog()) {
    analytics_.onEvent = [&runtime](const std::string& name,
                                    const std::vector<AnalyticsParameter>* parameters) {
        // Ordered JSON keeps "name" ahead of "params". A null parameter list leaves "params" out,
        // an empty one writes an empty array.
        nlohmann::ordered_json fields{{"name", name}};
        if (parameters) {
            fields["params"] = nlohmann::ordered_json::array();
            for (const AnalyticsParameter& p : *parameters)
                fields["params"].push_back(nlohmann::ordered_json::array({p.name, p.value}));
        }
        runtime.record("event", fields);
    };
    Host& host = runtime.host();
    analytics_.lineSink = [&host](const std::string& line) { host.analyticsLine(line); };
    connectAnalyticsUpload(runtime, *this);
}

Services::~Services() = default;

// Loads once and caches the result, defaults after a failure included, so later changes to the
// file are not seen.
const ServiceConfig& Services::config() {
    if (!config_)
        config_ = std::make_unique<ServiceConfig>(
            loadServiceConfig(runtime_.options().assetDir + "/config/services.json", runtime_.devLog()));
    return *config_;
}

// Called before the first config(), this keeps the file from being read at all. It replaces the
// object, so references config() returned earlier must not be used afterwards.
void Services::setConfig(const ServiceConfig& config) { config_ = std::make_unique<ServiceConfig>(config); }

HouseAds& Services::ads() {
    if (!ads_) ads_ = std::make_unique<HouseAds>(runtime_);
    return *ads_;
}

PushClient& Services::push() {
    if (!push_) push_ = std::make_unique<PushClient>(runtime_);
    return *push_;
}

std::string Services::deviceUniqueIdentifier() {
    static constexpr const char* kKey = "DeviceId";
    SettingsStore& settings = runtime_.settings();
    std::string id = settings.getString(kKey);
    // A stored value of another length or with a non-hex character is replaced like a missing one;
    // upper-case digits pass.
    bool valid = id.size() == 32 && std::all_of(id.begin(), id.end(), [](char c) {
                     return std::isxdigit(static_cast<unsigned char>(c));
                 });
    if (!valid) {
        // Drawn from its own generator so that it does not shift the seeded game draws.
        Pcg32 rng(runtime_.options().seed ^ 0x9e3779b97f4a7c15ULL, 99);
        static constexpr const char* hex = "0123456789abcdef";
        id.clear();
        // Each draw's low four bits pick one digit, so 32 draws fill the length checked above.
        for (int i = 0; i < 32; ++i) id += hex[rng.next() & 15];
        settings.setString(kKey, id);
    }
    return id;
}
