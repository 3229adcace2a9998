#pragma once
#include <string>

#include "services/analytics_params.hpp"

class Runtime;

// The board's calls into its session's services, each tested for existence as its callers must.

// Reports an analytics event when the wrapper exists and its client is initialised; dropped
// otherwise.
void reportBoardEvent(Runtime& runtime, const std::string& name, const AnalyticsParams& parameters = {});

// Asks the analytics wrapper, when there is one, to send the events queued so far at once.
void sendBoardEventsNow(Runtime& runtime);

// The advertising manager's requests, made only when a manager exists.
void showBannerIfAdsManager(Runtime& runtime);
void showInterstitialIfAdsManager(Runtime& runtime);
