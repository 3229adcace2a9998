#pragma once
#include <string>
#include <string_view>

class DevLog;

// The settings of the services beside the game, from assets/config/services.json: the
// identifiers the advertising, analytics and push clients present, whether advertisements are
// shown at all, and where the store page of the maker's other apps is. The values here are what
// a missing or refused file leaves; the file carries the real ones, so no identifier is built in.
struct ServiceConfig {
    bool adsEnabled = true;
    std::string adsAppId;
    std::string analyticsAppId;
    // Where the analytics events are sent (analytics.collectorAddress): empty, the default,
    // keeps them in the local file only.
    std::string analyticsCollectorAddress;
    std::string pushSenderId;
    // The public key of the studio's push server (base64url), which a browser's push
    // subscription is made with: the web build's push messages come only from that server.
    std::string pushServerKey;
    std::string storeWebAddress = "https://play.google.com";
    std::string developerId = "Pip and Pawn";
};

// Reads the configuration's text; false with the reason when it is not such a file (bad JSON,
// an unknown key, a value of the wrong type). Members left out keep their defaults.
bool parseServiceConfig(std::string_view text, ServiceConfig& out, std::string& error);

// Reads the file; a missing or refused one is one developer-log line and the defaults.
ServiceConfig loadServiceConfig(const std::string& path, DevLog& log);

// The store's page listing the maker's apps: web address + "/store/apps/dev?id=" + the developer
// identifier, percent-encoded.
std::string storePageAddress(const ServiceConfig& config);

// Percent-encodes everything but letters, digits and "-._~".
std::string percentEncode(std::string_view text);
