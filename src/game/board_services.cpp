/*
 * Each call looks its service up anew and quietly does nothing when there is none, so the board
 * needs no null checks of its own.
 */
#include "board_services.hpp"

#include "services/ads_manager.hpp"
#include "services/analytics.hpp"

void reportBoardEvent(Runtime& runtime, const std::string& name, const AnalyticsParams& parameters) {
    Analytics* analytics = Analytics::Instance(runtime);
    if (analytics && analytics->firebaseInitialized) analytics->LogAnalytics(name, parameters);
}

void sendBoardEventsNow(Runtime& runtime) {
    // Unlike a report, this does not ask whether the client is initialised.
    if (Analytics* analytics = Analytics::Instance(runtime)) analytics->SendQueuedEvents();
}

void showBannerIfAdsManager(Runtime& runtime) {
    if (AdsManager* ads = AdsManager::AdInstance(runtime)) ads->showBanner();
}

void showInterstitialIfAdsManager(Runtime& runtime) {
    if (AdsManager* ads = AdsManager::AdInstance(runtime)) ads->showAd();
}
