/*
 * Watches for a missing network and for refused rewarded ads. A routine polls reachability: a
 * failed poll shows the blocking panel and holds the clock, a passing one goes through Resume,
 * which tells the level, hides the panel and releases the hold. The return from the network
 * settings reaches the same Resume by way of justLostInternet. Ad refusals come in separately, as
 * named notifications, and pick one of two popups. BindLayout has to run before Start, because
 * Start hooks the button that BindLayout finds.
 */
#include "ui/connectivity_panel.h"

#include <any>
#include <functional>

#include "engine/core/log.h"
#include "engine/ui/ui.h"
#include "sdk/network/network.h"
#include "shell/internet_connection_check.h"
#include "ui/layout_nodes.h"
#include "zelk/ads/ads_manager.h"

using engine::GameObject;
using ui_nodes::Node;
using ui_nodes::OnTap;
using ui_nodes::SetActive;

namespace {

// Every 5 s while the scene lives.
constexpr float kInternetCheckSeconds = 5;
// The blocking panel shows over every screen of the game, the loading screen included (a
// game start without a network stops there); only the save-problem banner and the ads' own
// canvases sit higher.
constexpr int kGateSortOrder = 1000;

}  // namespace

void ConnectivityPanel::BindLayout(GameObject& root) {
    // The button callbacks capture a Ref instead of `this`, so a tap that comes after the panel
    // has gone finds null and does nothing.
    engine::Ref<ConnectivityPanel> self(this);
    noVideo = Node(root, "NoVideo");
    uiNoInternetLoginTime = Node(root, "NoInternet");
    retryInternetBtn = Node(root, "NoInternet/RetryButton");
    // A canvas already in the layout keeps its own sort order; kGateSortOrder applies only to one
    // added here. The check also keeps a second binding from adding another canvas.
    if (uiNoInternetLoginTime && !uiNoInternetLoginTime->GetComponent<engine::Canvas>())
        uiNoInternetLoginTime->AddComponent<engine::Canvas>()->sortOrder = kGateSortOrder;
    if (GameObject* popup = Node(root, "LostInternet")) {
        // The popup's node may already carry the component. Adding it otherwise means lostInternet
        // is set whenever the node exists.
        lostInternet = popup->GetComponent<RetryInternet>();
        if (!lostInternet) lostInternet = popup->AddComponent<RetryInternet>();
    }

    OnTap(root, "NoInternet/CheckAgainButton", [self] {
        if (self) self->InternetChecking();
    });
    OnTap(root, "NoVideo/OkButton", [self] {
        if (self) self->ShowPopupNoVideo(false);
    });
    OnTap(root, "LostInternet/RetryButton", [self] {
        if (self && self->lostInternet) self->lostInternet->OnClickRetryInternet();
    });
    OnTap(root, "LostInternet/CloseButton", [self] {
        if (self) self->ShowPopupLostInternet(false);
    });
}

void ConnectivityPanel::GetData(GamePlayActions& level) {
    // Until this is set, Resume still hides the panel and releases the clock, but no level hears
    // of it.
    gamePlayManager = &level;
}

void ConnectivityPanel::Start() {
    engine::Ref<ConnectivityPanel> self(this);
    if (auto* button =
            retryInternetBtn ? retryInternetBtn->GetComponent<engine::Button>() : nullptr)
        button->onClick.Add([self] {
            if (self) self->OnClickRetryInternet();
        });
    // The probe runs for the whole game from the first game-play scene on.
    InternetConnectionCheck::Instance();
}

// [SECTION] Connectivity

void ConnectivityPanel::StartCheckingInternet() {
    // Stopping the earlier loop first keeps a single one running; a repeated call just starts the
    // interval over.
    StopRoutine(internetCheck_);
    internetCheck_ = StartRoutine(CheckInternetEvery5s());
}

engine::Routine ConnectivityPanel::CheckInternetEvery5s() {
    while (true) {
        InternetChecking();
        // Real seconds: the check must go on while the game is frozen.
        co_await engine::WaitRealtime(kInternetCheckSeconds);
    }
}

void ConnectivityPanel::InternetChecking() {
    // Only NotReachable blocks the game; every other value the call can return counts as a
    // network.
    if (sdk::Network::Reachability() == sdk::NetworkReachability::NotReachable) {
        SetActive(uiNoInternetLoginTime, true);
        // Each failed check in a row calls Hold again, while Resume calls Release once, so this
        // counts on repeated holds not adding up.
        clockHold_.Hold();
        return;
    }
    Resume();
}

void ConnectivityPanel::OnClickRetryInternet() {
    // Marks that the player left for the settings, so that OnApplicationPause can tell this return
    // from any other.
    justLostInternet = true;
    Utils::OpenWiFiSettings();
}

void ConnectivityPanel::OnApplicationPause(bool paused) {
    // After a tap on the settings button, the pause with `paused` true leaves the flag set; the
    // following call with false resumes and clears it. Reachability is not asked here.
    if (paused || !justLostInternet) return;
    Resume();
    justLostInternet = false;
}

void ConnectivityPanel::Resume() {
    // Runs on every passing check, so the level gets this call again every 5 s and must accept
    // repeats.
    if (gamePlayManager) gamePlayManager->MarkHadInternet();
    SetActive(uiNoInternetLoginTime, false);
    clockHold_.Release();
}

// [SECTION] Popups

void ConnectivityPanel::ShowPopupLostInternet(bool isShow) {
    if (lostInternet) lostInternet->gameObject().SetActive(isShow);
}

void ConnectivityPanel::ShowPopupNoVideo(bool isShow) {
    SetActive(noVideo, isShow);
}

void ConnectivityPanel::OnRewardedAdNotAvailable(const zelk::Notification& notification) {
    // This choice rests on the connection probe, not on the reachability that InternetChecking
    // reads. With no probe in existence the player is treated as offline.
    InternetConnectionCheck* check = InternetConnectionCheck::FindInstance();
    if (check && check->hasConnection) {
        engine::Log("Video ad not available");
        ShowPopupNoVideo(true);
        return;
    }
    engine::Log("No internet connection");
    if (!lostInternet) return;
    std::function<void()> success;
    // The pointer form of any_cast gives null when the data holds another type, where the
    // reference form would throw; `success` then stays empty. The function is copied because the
    // retry may run long after the notification has gone.
    if (const auto* action = std::any_cast<std::function<void()>>(&notification.data))
        success = *action;
    engine::Ref<ConnectivityPanel> self(this);
    // Each offline refusal replaces the action, so the popup retries the latest request with that
    // request's reward.
    lostInternet->retryAction = [self, success] {
        // The popup goes while the ad is asked for; a second refusal brings it back.
        if (self) self->ShowPopupLostInternet(false);
        // `ads` belongs to the panel, so once the panel has gone the default ads serve the
        // request.
        GameAds* ads = self ? self->ads : &GameAds::Default();
        ads->ShowRewarded(AdPlacement::NoInternetRecall, success);
    };
    ShowPopupLostInternet(true);
}

bool ConnectivityPanel::HandleNotification(std::string_view handlerName,
                                           const zelk::Notification& notification) {
    // The name here must match the one OnEnable subscribes to, or the notification arrives without
    // finding its handler.
    static constexpr zelk::NotificationHandler<ConnectivityPanel> kHandlers[] = {
        {zelk::AdsManager::kOnRewardedAdNotAvailable,
         &ConnectivityPanel::OnRewardedAdNotAvailable}};
    return zelk::CallNotificationHandler(*this, kHandlers, handlerName, notification);
}

void ConnectivityPanel::OnEnable() {
    zelk::AdsManager::NotificationCenter().AddObserver(this,
                                                       zelk::AdsManager::kOnRewardedAdNotAvailable);
}

void ConnectivityPanel::OnDisable() {
    // The ads manager outlives the scenes; at shutdown it may be gone first.
    if (zelk::AdsManager::HasInstance())
        zelk::AdsManager::NotificationCenter().RemoveObserver(
            this, zelk::AdsManager::kOnRewardedAdNotAvailable);
}
