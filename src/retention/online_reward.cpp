/*
 * Runs a chain of timed gifts, one at a time, each claimed through a rewarded ad. The profile
 * holds the position in the chain and whether the current wait is over; requireTime holds when
 * that wait ends. Entering the scene loads both, the fixed step counts down and marks the gift
 * ready, and a tap asks for the ad. The ad's reward then grants the gift, saves the next position
 * and starts a routine that shows the next gift once the pop-up has closed.
 */
#include "retention/online_reward.h"

#include <cmath>

#include "ads_game/game_ads.h"
#include "engine/core/log.h"
#include "engine/core/str.h"
#include "engine/ui/ui.h"
#include "flow/scene_flow.h"
#include "records/user_data.h"
#include "retention/reward_entries.h"
#include "ui/layout_nodes.h"
#include "zelk/services/ga_manager.h"

using engine::GameObject;

namespace {

// A number in its shortest form: 5 reads "5", 2.5 reads "2.5".
std::string ShortNumber(float value) {
    // Whole numbers skip %g, which keeps six significant digits and would turn 1234567 into
    // "1.23457e+06". The size limit keeps the cast in range, and infinities and NaN fall through
    // to %g.
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e9f)
        return engine::Str(static_cast<long long>(value));
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

}  // namespace

void OnlineRewardManager::BindLayout(GameObject& root) {
    entryTemplate = ui_nodes::Node(root, "OnlineReward/EntryTemplate");
    itemParent = ui_nodes::Node(root, "OnlineReward/Panel/Items");
    rewardReady = ui_nodes::Node(root, "Home/Features/OnlineButton/Badge");
    countDownTimeTmpHome =
        ui_nodes::NodeComponent<engine::Text>(root, "Home/Features/OnlineButton/Time");
    countDownTimeTmpPopup = ui_nodes::NodeComponent<engine::Text>(root, "OnlineReward/Panel/Time");
    tmpClaimIn = ui_nodes::Node(root, "OnlineReward/Panel/ClaimIn");
    btnClaim = ui_nodes::Node(root, "OnlineReward/Panel/ClaimButton");
    imgClaimed = ui_nodes::Node(root, "OnlineReward/Panel/Claimed");
    uiOnlineReward = ui_nodes::Node(root, "OnlineReward");
    uiClaimAll = ui_nodes::Node(root, "OnlineReward/Panel/ClaimAll");
    rubyCounter = ui_nodes::Node(root, "Ruby/Icon");
    engine::Ref<OnlineRewardManager> self(this);
    if (btnClaim) {
        ui_nodes::OnTap(root, "OnlineReward/Panel/ClaimButton", [self] {
            if (self) self->OnClickClaim();
        });
    }
}

// Null means there is no such gift: no data, a negative index such as the stored -1, or an index
// past the end. The other methods use this as their test for a finished chain.
const OnceOnlineReward* OnlineRewardManager::Gift(int index) const {
    if (!onlineRewardData || index < 0 ||
        index >= static_cast<int>(onlineRewardData->onceOnlineReward.size()))
        return nullptr;
    return &onlineRewardData->onceOnlineReward[size_t(index)];
}

// Set onlineRewardData before this call. Without it Gift finds nothing, and a profile in the
// middle of its chain would be saved as finished.
void OnlineRewardManager::OnlineRewardGetData(UserData& profile, GameFlow& flow) {
    userData = &profile;
    gamePlayManager = &flow;
    // An index past the chain (a shorter chain than the profile saw) has nothing left to give.
    if (profile.onlineRewardSessionIndex != -1 && !Gift(profile.onlineRewardSessionIndex)) {
        engine::Log("OnlineRewardManager: gift ", profile.onlineRewardSessionIndex,
                    " is past the chain; every gift is claimed");
        profile.onlineRewardSessionIndex = -1;
        profile.onlineCountdownDone = false;
        flow.SaveUserData();
    }
    if (profile.onlineCountdownDone) {
        ui_nodes::SetActive(rewardReady, true);
        ui_nodes::SetActive(btnClaim, true);
        ShowCountdowns(false);
    } else {
        ui_nodes::SetActive(rewardReady, false);
        ui_nodes::SetActive(btnClaim, false);
        ShowCountdowns(true);
    }
    ui_nodes::SetActive(imgClaimed, false);
    ui_nodes::SetActive(uiClaimAll, false);
    LoadRewardCountDownTime();
    // Runs after the display is set above, because for a finished chain it must hide the
    // countdowns again and show the all-claimed node that was just hidden.
    LoadRewardItem(profile.onlineRewardSessionIndex);
}

engine::DateTime OnlineRewardManager::AddedTime(engine::DateTime time, float hours, float minutes,
                                                float seconds) {
    // Fractions count in each part: 1.5 hours add 5400 seconds and 0.5 minutes add 30. Widening to
    // double first keeps the products from being rounded to float.
    return time.AddSeconds(static_cast<double>(hours) * 3600)
        .AddSeconds(static_cast<double>(minutes) * 60)
        .AddSeconds(static_cast<double>(seconds));
}

void OnlineRewardManager::LoadRewardCountDownTime() {
    if (!userData) return;
    const OnceOnlineReward* gift = Gift(userData->onlineRewardSessionIndex);
    // Returning before the trigger is set means a finished chain never starts a countdown.
    if (!gift) return;
    const engine::DateTime start = getRequireTime ? getRequireTime() : engine::WallClock::Now();
    const RewardTime& wait = gift->rewardTime;
    // A start of 10:00 and a wait of 5 minutes end at 10:05. For a gift already saved as ready the
    // end is the start itself, so a fixed step at or after it goes straight to ReadyToClaim.
    requireTime = userData->onlineCountdownDone
                      ? start
                      : AddedTime(start, wait.hours, wait.minutes, wait.seconds);
    triggerShowLoadingTime = true;
}

void OnlineRewardManager::FixedUpdate() {
    if (!triggerShowLoadingTime) return;
    const engine::DateTime now = engine::WallClock::Now();
    if (now < requireTime) {
        const std::string text = retention::CountdownText(now, requireTime);
        for (const auto& label : {countDownTimeTmpHome, countDownTimeTmpPopup})
            if (label && label->gameObject().activeSelf()) label->text = text;
        return;
    }
    // Cleared first so that ReadyToClaim, which saves the profile, runs once per wait and not on
    // every step.
    triggerShowLoadingTime = false;
    ReadyToClaim();
}

void OnlineRewardManager::ShowCountdowns(bool shown) {
    for (const auto& label : {countDownTimeTmpHome, countDownTimeTmpPopup})
        if (label) label->gameObject().SetActive(shown);
    ui_nodes::SetActive(tmpClaimIn, shown);
}

void OnlineRewardManager::ReadyToClaim() {
    ui_nodes::SetActive(rewardReady, true);
    ui_nodes::SetActive(btnClaim, true);
    ShowCountdowns(false);
    if (!userData) return;
    // This flag, not the visible button, is what both claim methods test, and it is saved so that
    // a restart finds the gift still ready.
    userData->onlineCountdownDone = true;
    if (gamePlayManager) gamePlayManager->SaveUserData();
}

// Clears the old entries in either case, so a finished chain leaves an empty list behind the
// all-claimed display.
void OnlineRewardManager::LoadRewardItem(int index) {
    if (itemParent) retention::ClearChildren(*itemParent);
    const OnceOnlineReward* gift = Gift(index);
    if (!gift) {
        ui_nodes::SetActive(uiClaimAll, true);
        ui_nodes::SetActive(btnClaim, false);
        ShowCountdowns(false);
        return;
    }
    if (!itemParent || !entryTemplate) return;
    for (const ItemReward& reward : gift->itemInOnlineReward)
        retention::AddRewardEntry(*entryTemplate, *itemParent, reward,
                                  retention::TopicIcon(topicData.get(), reward.itemTopic));
}

void OnlineRewardManager::OnClickClaim() {
    if (!userData || justClaimReward || !userData->onlineCountdownDone) return;
    // The index is fixed at the tap. If the chain has moved on by the time the reward arrives,
    // ClickClaimReward sees the mismatch and refuses it.
    const int index = userData->onlineRewardSessionIndex;
    engine::Ref<OnlineRewardManager> self(this);
    if (!ads) return;
    ads->ShowRewarded(AdPlacement::ClaimOnlineReward, [self, index] {
        if (self) self->ClickClaimReward(index);
    });
}

bool OnlineRewardManager::ClickClaimReward(int index) {
    if (!userData || !gamePlayManager) return false;
    UserData& u = *userData;
    const OnceOnlineReward* gift = Gift(index);
    // Only the current gift, once ready and not yet claimed: an ad's reward that arrives twice,
    // or late, pays nothing more.
    if (!gift || index != u.onlineRewardSessionIndex || !u.onlineCountdownDone || justClaimReward) {
        engine::LogWarning("OnlineRewardManager: gift ", index, " is not ready to claim");
        return false;
    }
    GameFlow& flow = *gamePlayManager;
    for (const ItemReward& reward : gift->itemInOnlineReward)
        retention::GrantReward(reward, u, flow, "OnlineReward", retention::ItemNotice::Raise);
    // The label is built from the minutes field alone: 5 gives "count_down_time_5_minute".
    zelk::GAManager::LogEvent(
        "online_reward_ads_unlock",
        {{"count_down_time",
          engine::Str("count_down_time_", ShortNumber(gift->rewardTime.minutes), "_minute")}});
    // In a chain of 3, index 0 moves to 1, while index 2 is the last and moves to -1.
    const bool last = index + 1 >= static_cast<int>(onlineRewardData->onceOnlineReward.size());
    u.onlineRewardSessionIndex = last ? -1 : index + 1;
    // The next gift is saved as waiting at once: a game stopped before the pop-up closes must
    // not find it ready at its next start.
    u.onlineCountdownDone = false;
    flow.SaveUserData();
    const engine::DateTime now = engine::WallClock::Now();
    // The next wait counts from the claim, not from closing the pop-up: claimed at 10:00 and
    // closed at 10:03, a 5-minute gift is ready at 10:05.
    if (setRequireTime) setRequireTime(now);
    // Set before the routine starts, because AfterClaim clears it at its end. Until then it blocks
    // a second claim.
    justClaimReward = true;
    // The list still holds the claimed gift's entries here; AfterClaim replaces them after the
    // pop-up closes.
    if (itemParent) retention::CelebrateRewards(*itemParent, rubyCounter.get());
    StartRoutine(AfterClaim());
    return true;
}

engine::Routine OnlineRewardManager::AfterClaim() {
    ui_nodes::SetActive(btnClaim, false);
    ui_nodes::SetActive(imgClaimed, true);
    // A missing pop-up counts as closed, so the routine can't wait forever on a node that isn't
    // there.
    engine::WaitUntil closed([this] { return !uiOnlineReward || !uiOnlineReward->activeSelf(); });
    co_await closed;
    // The order matters. The reset shows the countdowns, which LoadRewardItem must be able to hide
    // again after the last gift. It also leaves onlineCountdownDone false, which
    // LoadRewardCountDownTime needs in order to add the new gift's wait.
    ResetOnlineReward();
    if (userData) LoadRewardItem(userData->onlineRewardSessionIndex);
    LoadRewardCountDownTime();
    justClaimReward = false;
    ui_nodes::SetActive(imgClaimed, false);
}

// Leaves the claim button alone: AfterClaim has hidden it already, and ReadyToClaim shows it when
// the next wait ends.
void OnlineRewardManager::ResetOnlineReward() {
    ui_nodes::SetActive(rewardReady, false);
    ShowCountdowns(true);
    if (!userData) return;
    // ClickClaimReward has already saved this as false; writing it here makes the reset complete
    // when called by itself.
    userData->onlineCountdownDone = false;
    if (gamePlayManager) gamePlayManager->SaveUserData();
}
