#include "ads_game/ads_stack.h"

#include "ads_game/my_ad_controller.h"
#include "engine/core/object.h"
#include "zelk/ads/ads_manager.h"
#include "zelk/ads/ads_mediation.h"
#include "zelk/ads/network_adapters.h"

void BuildAdsStack(const AdsStackConfig& config) {
    if (!zelk::AdsManager::HasInstance()) {
        auto* network = engine::GameObject::Create(zelk::NetworkAdapterManager::kClassName)
                            ->AddComponent<zelk::NetworkAdapterManager>();
        network->sdkConfig = config.mobileAds;

        engine::GameObject* managerObject = engine::GameObject::Create("AdsManager");
        auto* manager = managerObject->AddComponent<zelk::AdsManager>();
        // The adapters wait, switched off, until the manager starts them.
        engine::GameObject* mediationObject =
            engine::GameObject::Create("PrimaryMediation", &managerObject->transform());
        mediationObject->SetActive(false);
        auto* mediation = mediationObject->AddComponent<zelk::PrimaryMediationWithDirectAppOpen>();
        mediation->serviceConfig = config.mediation;
        mediation->sdkKey = config.mediation.sdkKey;
        engine::GameObject* appOpenObject =
            engine::GameObject::Create("NetworkAppOpenAdAdapter", &mediationObject->transform());
        appOpenObject->SetActive(false);
        mediation->appOpenAdAdapter = appOpenObject->AddComponent<zelk::NetworkAppOpenAdAdapter>();
        engine::GameObject* nativeObject =
            engine::GameObject::Create("NetworkNativeAdsAdapter", &managerObject->transform());
        nativeObject->SetActive(false);
        manager->_nativeAdsAdapter = nativeObject->AddComponent<zelk::NetworkNativeAdsAdapter>();
        manager->adsMediation = mediation;
    }
    MyAdController::Instance();
}
