#include "board_services.hpp"

#include "services/analytics.hpp"

void reportBoardEvent(const std::string& name, const AnalyticsParams& parameters) {
    if (Analytics::Instance && Analytics::Instance->firebaseInitialized)
        Analytics::Instance->LogAnalytics(name, parameters);
}

// The advertising manager (AdsManager::AdInstance) is not part of the game yet: until it is, no
// manager exists, so these ask for nothing and the board does everything else it does.
namespace {
constexpr bool kAdsManagerExists = false;
}

void showBannerIfAdsManager() {
    if (kAdsManagerExists) {
        // AdsManager::AdInstance->showBanner();
    }
}

void showInterstitialIfAdsManager() {
    if (kAdsManagerExists) {
        // AdsManager::AdInstance->showAd();
    }
}
