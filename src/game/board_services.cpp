/*
 * Passes the board's requests to the shared analytics and advertising objects, and quietly does
 * nothing while the object concerned does not exist.
 */
#include "board_services.hpp"

#include "services/ads_manager.hpp"
#include "services/analytics.hpp"

void reportBoardEvent(const std::string& name, const AnalyticsParams& parameters) {
    // The null test has to come first, as the second condition reads through the pointer.
    if (Analytics::Instance && Analytics::Instance->firebaseInitialized)
        Analytics::Instance->LogAnalytics(name, parameters);
}

void sendBoardEventsNow() {
    if (Analytics::Instance) Analytics::Instance->SendQueuedEvents();
}

void showBannerIfAdsManager() {
    if (AdsManager::AdInstance) AdsManager::AdInstance->showBanner();
}

void showInterstitialIfAdsManager() {
    if (AdsManager::AdInstance) AdsManager::AdInstance->showAd();
}
