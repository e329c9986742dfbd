// The ads stack as the start-up scene holds it: the ads manager with its mediation adapter
// (app-open ads straight from the mobile ads SDK) and its native adapter, the mobile ads SDK's
// manager, and the game's ad controller. The stack lives for the whole run; a later start-up
// scene finds it there and builds nothing.
#pragma once

#include "sdk/ads/ad_service.h"
#include "sdk/ads/mobile_ads.h"

// The simulated SDKs' settings the stack is built with.
struct AdsStackConfig {
    sdk::AdServiceConfig mediation;
    sdk::MobileAdsConfig mobileAds;
};

// Builds the stack unless it is live already.
void BuildAdsStack(const AdsStackConfig& config);
