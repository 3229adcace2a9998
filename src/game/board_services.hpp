#pragma once
#include <string>

#include "services/analytics_params.hpp"

// The board's calls into the shared services, each tested for existence as its callers must.

// Reports an analytics event when the wrapper exists and its client is initialised; dropped
// otherwise.
void reportBoardEvent(const std::string& name, const AnalyticsParams& parameters = {});

// Asks the analytics wrapper, when there is one, to send the events queued so far at once.
void sendBoardEventsNow();

// The advertising manager's requests, made only when a manager exists.
void showBannerIfAdsManager();
void showInterstitialIfAdsManager();
