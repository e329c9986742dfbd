// ConnectivityPanel: the game-play scene's answers to a missing connection (the NoInternet,
// LostInternet and NoVideo subtrees of content/Layouts/GamePlay.json). While the level asks for
// it, it checks every 5 real seconds that a network is reachable: without one the blocking
// panel shows over every screen (the loading screen too), says what is missing and offers to
// check again at once or to open the network settings, and the gate holds the game clock; with
// one the level's loading gate opens and the gate lets go of its own hold (an offer or an ad
// may still hold the clock). When the ads manager has no rewarded ad to show, it tells the
// player there is no video, or, offline, offers the retry popup that asks for the same ad again.
#pragma once

#include <string_view>

#include "ads_game/game_ads.h"
#include "engine/core/object.h"
#include "engine/core/time_holds.h"
#include "ui/game_play_actions.h"
#include "zelk/services/notification_center.h"

class RetryInternet;

class ConnectivityPanel : public engine::Component, public zelk::NotificationObserver {
  public:
    // Binds the fields to the nodes of its subtrees of the game-play layout `root` and hooks the
    // popups' buttons (the blocking panel's settings button is hooked at Start); the blocking
    // panel gets a canvas of its own above the game's screens. A node the layout lacks leaves
    // its field empty.
    void BindLayout(engine::GameObject& root);
    // The checks open the level's gate from now on.
    void GetData(GamePlayActions& level);

    // [SECTION] Connectivity

    // Runs InternetChecking now and every 5 s.
    void StartCheckingInternet();
    // With any network reachable the level's gate opens and the gate releases its hold of the
    // clock; without, the blocking panel shows and the gate holds the clock. The blocking
    // panel's RETRY runs it at once.
    void InternetChecking();
    // The blocking panel's network settings button: opens them; the return to the game resumes
    // it (the next check brings the panel back if there is still no network).
    void OnClickRetryInternet();
    void OnApplicationPause(bool paused) override;

    // [SECTION] Popups

    void ShowPopupLostInternet(bool isShow);
    void ShowPopupNoVideo(bool isShow);
    // The ads manager had no rewarded ad for a request. With a connection the player is told
    // there is no video; without one the retry popup asks again, with the request's reward.
    void OnRewardedAdNotAvailable(const zelk::Notification& notification);
    bool HandleNotification(std::string_view handlerName,
                            const zelk::Notification& notification) override;

    // [SECTION] Lifetime

    // Listens to the ads manager while enabled.
    void OnEnable() override;
    void OnDisable() override;
    // Hooks the retry button of the blocking panel and makes sure the connection probe runs.
    void Start() override;

    // [SECTION] Fields (bound by BindLayout)

    engine::Ref<RetryInternet> lostInternet;  // the retry-connection popup
    engine::Ref<engine::GameObject> noVideo;  // no rewarded ad to show
    engine::Ref<engine::GameObject> uiNoInternetLoginTime;
    engine::Ref<engine::GameObject> retryInternetBtn;
    engine::Ref<GamePlayActions> gamePlayManager;
    bool justLostInternet = false;
    // The retry popup's ads; tests give another.
    GameAds* ads = &GameAds::Default();

  private:
    engine::Routine CheckInternetEvery5s();
    // The level's gate opens and the game runs.
    void Resume();

    engine::RoutineHandle internetCheck_;
    engine::TimeHold clockHold_{"connectivity gate"};
};
