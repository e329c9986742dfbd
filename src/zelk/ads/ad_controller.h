// The generic base of a game-side ad controller: a singleton component with the full set of
// ads-manager handlers. Its start registers it on the ads manager's centre for the names in
// `observerEvents` (the three every controller handles come first); a subclass's start runs
// the base's first and may register more names.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/routine.h"
#include "zelk/ads/ad_events.h"
#include "zelk/ads/ads_manager.h"
#include "zelk/services/notification_center.h"
#include "zelk/services/singleton.h"

namespace zelk {

template <class T>
class AdController : public SingletonComponent<T>, public IAdsManagerObserver {
  public:
    std::vector<std::string> observerEvents;

    void Start() override { this->StartRoutine(StartUp()); }

    virtual bool CanShowAppOpenAd() = 0;
    void OnAppOpenAdClose(const Notification& notification) override = 0;
    virtual bool CanShowInterAd() = 0;
    virtual bool ShowInterAd(const std::string& placement, std::function<void()> preShowAction) = 0;
    void OnInterAdClosed(const Notification& notification) override = 0;
    virtual bool CanShowRewardedAd() = 0;
    virtual bool ShowRewardedAd(const std::string& placement, std::function<void()> successAction,
                                std::function<void()> preShowAction) = 0;
    void OnRewardedAdReceivedReward(const Notification& notification) override = 0;

  protected:
    // The start-up routine.
    virtual engine::Routine StartUp() {
        observerEvents.push_back(Events::OnAppOpenAdClose);
        observerEvents.push_back(Events::OnInterAdClosed);
        observerEvents.push_back(Events::OnRewardedAdReceivedReward);
        RegisterObserverEvents();
        co_return;
    }
    // Registers for every name of observerEvents (a name registered before stays once).
    void RegisterObserverEvents() {
        zelk::NotificationCenter& center = AdsManager::NotificationCenter();
        for (const std::string& name : observerEvents)
            center.AddObserver(this, name);
    }
};

}  // namespace zelk
