/*
 * Keeps a calendar of daily rewards in the player's profile and shows it as one card per day. The
 * free functions work out dates and states from the profile and a given time; the two components
 * turn the results into nodes, taps and grants. A load first starts a new cycle if one is due,
 * then promotes the days that have come, then builds the cards from the stored states. A tap on a
 * card goes to the manager, which checks the day again, grants, stores and saves before the card
 * changes its look.
 */
#include "retention/daily_reward.h"

#include <algorithm>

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

namespace daily_calendar {

// An index below this count is valid in both vectors: 7 configured days with 20 stored states give
// 7, while 30 with 20 give 20.
int DayCount(const DailyRewardData& data, const UserData& profile) {
    return static_cast<int>(std::min(data.dayRewards.size(), profile.dailyRewardClaimState.size()));
}

// Counts whole day numbers, not elapsed hours, so a first login at 23:50 makes day 1 come ten
// minutes later. With the first login on day number 100, an index of 20 and now on 123, the result
// is 23 - 20 = 3.
int Today(const UserData& profile, engine::DateTime now) {
    const int64_t days = now.DayNumber() - profile.loginFirstTimeDate.DayNumber();
    // A negative stored index counts as 0, the first cycle.
    const int64_t cycleStart = std::max(0, profile.dailyRewardIndex);
    // Half the int range leaves room for callers to add 1 to the result without overflow, however
    // far the clock is off.
    return static_cast<int>(std::clamp<int64_t>(days - cycleStart, INT32_MIN / 2, INT32_MAX / 2));
}

bool StartNewCycleIfDue(UserData& profile, int dayCount, engine::DateTime now) {
    // With 7 days the last one has index 6, so a cycle can end from index 7 on. A count of 0 must
    // stop here, or the loop below would find nothing unclaimed and start a cycle on every load.
    if (dayCount <= 0 || Today(profile, now) < dayCount) return false;
    std::vector<int>& states = profile.dailyRewardClaimState;
    for (int k = 0; k < dayCount; ++k)
        if (states[size_t(k)] != kClaimed) return false;
    // Resets the whole vector, including states past dayCount, so that a longer configuration
    // later doesn't meet old values there.
    std::fill(states.begin(), states.end(), kNotCome);
    const int64_t days = now.DayNumber() - profile.loginFirstTimeDate.DayNumber();
    // Storing the day offset makes Today return 0 for the same `now`, so the caller must work out
    // today after this call, not before.
    profile.dailyRewardIndex = static_cast<int>(std::min<int64_t>(days, INT32_MAX));
    return true;
}

// Walks from the first day up to today, or to the last day if today is past it. Claimed days
// before today are skipped. The first day not skipped becomes the selection, and the last one not
// skipped decides the badge.
LoadResult Promote(UserData& profile, const DailyRewardData& data, int dayCount, int today) {
    LoadResult result;
    // Leaves both fields at -1, so the caller selects no card and keeps the badge as it is.
    if (today < 0) return result;
    result.badge = 0;
    std::vector<int>& states = profile.dailyRewardClaimState;
    const int last = std::min(today, dayCount - 1);
    for (int i = 0; i <= last; ++i) {
        int& state = states[size_t(i)];
        if (state == kClaimed) {
            if (i != today) continue;
            // Today's claim overrides missed days: with day 0 free, day 1 claimed and today 1, the
            // badge ends at 0 although day 0 is selected.
            result.badge = 0;
        } else {
            // A day already promoted keeps its stored kind, even if its needAdsToClaim has changed
            // since. Any other value that isn't claimed is set from the configuration.
            if (state != kFree && state != kByAd)
                state = data.dayRewards[size_t(i)].needAdsToClaim ? kByAd : kFree;
            result.badge = 1;
        }
        // This can also be today's claimed day, when no earlier day is left unclaimed.
        if (result.selectDay < 0) result.selectDay = i;
    }
    return result;
}

// Must stay in step with the badge part of Promote. It counts a day that has come but is still
// stored as kNotCome as unclaimed, so it gives the same answer without writing to the profile.
int Badge(const UserData& profile, int dayCount, int today) {
    if (today < 0) return -1;
    int badge = 0;
    const int last = std::min(today, dayCount - 1);
    for (int i = 0; i <= last; ++i) {
        const int state = profile.dailyRewardClaimState[size_t(i)];
        if (state == kClaimed && i != today) continue;
        badge = state == kClaimed ? 0 : 1;
    }
    return badge;
}

DailyState CardState(const UserData& profile, int k, int today) {
    switch (profile.dailyRewardClaimState[size_t(k)]) {
        case kFree:
            return DailyState::Claim;
        case kByAd:
            return DailyState::Reward;
        case kClaimed:
            return DailyState::Received;
        default:
            // Only the day right after today gets a countdown; later days show nothing. A today of
            // -1 makes day 0 the waiting card, since the cycle then begins tomorrow.
            return k == today + 1 ? DailyState::Waiting : DailyState::None;
    }
}

}  // namespace daily_calendar

// [SECTION] Day card

void DailyRewardDay::BindCard() {
    GameObject& card = gameObject();
    dayIcon = ui_nodes::NodeComponent<engine::Image>(card, "Icon");
    dayName = ui_nodes::NodeComponent<engine::Text>(card, "Name");
    selected = ui_nodes::Node(card, "Selected");
    // Emptied first so that binding again doesn't list the same marks twice; marks missing from
    // the layout are left out.
    received.clear();
    for (const char* path : {"Received", "ReceivedMark"})
        if (GameObject* mark = ui_nodes::Node(card, path)) received.emplace_back(mark);
    claimBtn = ui_nodes::Node(card, "ClaimButton");
    rewardAds = ui_nodes::Node(card, "AdButton");
    claimIn = ui_nodes::Node(card, "ClaimIn");
    timeTmp = ui_nodes::NodeComponent<engine::Text>(card, "Time");
    // The handlers hold a Ref and test it before use instead of relying on a bare `this`.
    engine::Ref<DailyRewardDay> self(this);
    if (auto* button = card.GetComponent<engine::Button>()) {
        button->onClick.Add([self] {
            if (self) self->OnClickSelect();
        });
    }
    ui_nodes::OnTap(card, "ClaimButton", [self] {
        if (self) self->OnClickClaim();
    });
    ui_nodes::OnTap(card, "AdButton", [self] {
        if (self) self->OnClickRewardAds();
    });
}

void DailyRewardDay::LoadDayData(int index, const std::string& icon, DailyRewardManager& manager) {
    dayIndex = index;
    dailyRewardManager = &manager;
    // An empty icon name leaves the picture that came with the template.
    if (dayIcon && !icon.empty()) dayIcon->sprite = icon;
    if (dayName) dayName->text = engine::Str("DAY", index + 1);
}

void DailyRewardDay::LoadDayState(DailyState state) {
    currentState = state;
    // Stops a running countdown first; only the Waiting case turns it on again, so leaving that
    // state needs no other step.
    activeWaitingTime = false;
    ui_nodes::SetActive(claimBtn, false);
    ui_nodes::SetActive(rewardAds, false);
    ui_nodes::SetActive(claimIn, false);
    if (timeTmp) timeTmp->gameObject().SetActive(false);
    for (const auto& mark : received)
        ui_nodes::SetActive(mark, false);
    switch (state) {
        case DailyState::Received:
            for (const auto& mark : received)
                ui_nodes::SetActive(mark, true);
            break;
        case DailyState::Claim:
            ui_nodes::SetActive(claimBtn, true);
            break;
        case DailyState::Reward:
            ui_nodes::SetActive(rewardAds, true);
            break;
        case DailyState::Waiting: {
            const engine::DateTime now = engine::WallClock::Now();
            // Midnight at the end of the current date: at 21:30 on the 5th this is 00:00 on the
            // 6th.
            endDay = now.Date().AddDays(1);
            ui_nodes::SetActive(claimIn, true);
            if (timeTmp) {
                timeTmp->gameObject().SetActive(true);
                // Written at once so the label doesn't show its old text until the next fixed
                // step.
                timeTmp->text = retention::CountdownText(now, endDay);
            }
            activeWaitingTime = true;
            break;
        }
        case DailyState::None:
            break;
    }
}

void DailyRewardDay::FixedUpdate() {
    if (!activeWaitingTime) return;
    const engine::DateTime now = engine::WallClock::Now();
    if (now < endDay) {
        if (timeTmp) timeTmp->text = retention::CountdownText(now, endDay);
        return;
    }
    // Midnight: the day has come. The card offers a free claim whatever the day asks for; the
    // stored state stays until the claim.
    LoadDayState(DailyState::Claim);
}

void DailyRewardDay::TriggerSelectDay(bool on) {
    ui_nodes::SetActive(selected, on);
}

void DailyRewardDay::OnClickSelect() {
    if (dailyRewardManager) dailyRewardManager->LoadSelectedDayReward(dayIndex);
}

void DailyRewardDay::OnClickClaim() {
    if (!dailyRewardManager) return;
    // The manager has the last word: if it refuses the day, the card keeps its present look.
    if (dailyRewardManager->ClickClaimReward(dayIndex)) LoadDayState(DailyState::Received);
}

// Earning the reward leads into the same path as a free claim, so the manager checks the day
// again. A second callback finds the day claimed and grants nothing.
void DailyRewardDay::OnClickRewardAds() {
    if (!dailyRewardManager) return;
    engine::Ref<DailyRewardDay> self(this);
    GameAds* ads = dailyRewardManager->ads;
    if (ads)
        ads->ShowRewarded(AdPlacement::ClaimDailyReward, [self] {
            if (self) self->OnClickClaim();
        });
}

// [SECTION] Manager

void DailyRewardManager::BindLayout(GameObject& root) {
    dayTemplate = ui_nodes::Node(root, "DailyReward/Panel/DayTemplate");
    dayParent = ui_nodes::Node(root, "DailyReward/Panel/Days");
    dayItemParent = ui_nodes::Node(root, "DailyReward/Panel/Preview/Items");
    entryTemplate = ui_nodes::Node(root, "DailyReward/EntryTemplate");
    itemRewardParent = ui_nodes::Node(root, "DailyReward/RewardPopup/Panel/Items");
    uiPopupReward = ui_nodes::Node(root, "DailyReward/RewardPopup");
    rewardReady = ui_nodes::Node(root, "Home/Features/DailyButton/Badge");
    rubyCounter = ui_nodes::Node(root, "Ruby/Icon");
    engine::Ref<DailyRewardManager> self(this);
    if (uiPopupReward) {
        ui_nodes::OnTap(root, "DailyReward/RewardPopup/Panel/OkButton", [self] {
            if (self) self->OnClickCloseReward();
        });
    }
}

// Keeps a pointer to the profile, so the profile must outlive its use here. dailyRewardData has to
// be set before this call, or the load returns without building anything.
void DailyRewardManager::DailyRewardGetData(UserData& profile, GameFlow& flow) {
    userData = &profile;
    gamePlayManager = &flow;
    LoadDayReward();
}

void DailyRewardManager::ShowBadge(int badge) {
    if (badge >= 0) ui_nodes::SetActive(rewardReady, badge == 1);
}

void DailyRewardManager::LoadDayReward() {
    if (!userData || !dailyRewardData) return;
    UserData& u = *userData;
    const int days = daily_calendar::DayCount(*dailyRewardData, u);
    // The clock is read once for the whole load, so the cycle check, today and tomorrow agree even
    // if midnight passes meanwhile.
    const engine::DateTime now = engine::WallClock::Now();
    // Comes before Today and Promote because it resets the states and moves the cycle's start,
    // which both of them read.
    if (daily_calendar::StartNewCycleIfDue(u, days, now)) {
        engine::Log("DailyRewardManager: a new calendar starts on ", now.ToString());
        if (gamePlayManager) gamePlayManager->SaveUserData();
    }
    const int today = daily_calendar::Today(u, now);
    daily_calendar::LoadResult load = daily_calendar::Promote(u, *dailyRewardData, days, today);
    ShowBadge(load.badge);
    // Checked after promotion. With 7 days, today 5 can wait for day 6, but today 6 has no
    // tomorrow. If the clock was set back, tomorrow may already be promoted or claimed, and then
    // no midnight badge is planned.
    const bool tomorrowComes =
        today >= 0 && today + 1 < days &&
        u.dailyRewardClaimState[size_t(today + 1)] == daily_calendar::kNotCome;
    nextDay_ = tomorrowComes ? now.Date().AddDays(1) : engine::DateTime{};

    // The old cards go before new ones are made, and selectedDay is cleared with them because it
    // is an index into this list.
    for (const auto& card : dailyRewardDays)
        if (card) engine::DestroyImmediate(&card->gameObject());
    dailyRewardDays.clear();
    selectedDay = -1;
    if (!dayTemplate || !dayParent) return;
    for (int k = 0; k < days; ++k) {
        GameObject* node = engine::Instantiate(*dayTemplate, &dayParent->transform());
        node->name = engine::Str("Day_", k);
        node->SetActive(true);
        auto* card = node->AddComponent<DailyRewardDay>();
        card->BindCard();
        card->LoadDayData(k, dailyRewardData->dayRewards[size_t(k)].iconImg, *this);
        card->TriggerSelectDay(false);
        // The card must be in the list before LoadSelectedDayReward runs below, since that method
        // rejects an index at or past the list's size.
        dailyRewardDays.emplace_back(card);
        card->LoadDayState(daily_calendar::CardState(u, k, today));
        if (k == load.selectDay) LoadSelectedDayReward(k);
    }
}

// Turns the old card's mark off before turning the new one on, so choosing the same card again
// leaves it marked. Cards are built only up to DayCount, which keeps `k` valid for dayRewards too.
void DailyRewardManager::LoadSelectedDayReward(int k) {
    if (!dailyRewardData || k < 0 || k >= static_cast<int>(dailyRewardDays.size())) return;
    if (selectedDay >= 0 && selectedDay < static_cast<int>(dailyRewardDays.size()) &&
        dailyRewardDays[size_t(selectedDay)])
        dailyRewardDays[size_t(selectedDay)]->TriggerSelectDay(false);
    selectedDay = k;
    if (dailyRewardDays[size_t(k)]) dailyRewardDays[size_t(k)]->TriggerSelectDay(true);
    if (!dayItemParent) return;
    retention::ClearChildren(*dayItemParent);
    if (!entryTemplate) return;
    for (const ItemReward& reward : dailyRewardData->dayRewards[size_t(k)].itemRewardInDays)
        retention::AddRewardEntry(*entryTemplate, *dayItemParent, reward,
                                  retention::TopicIcon(topicData.get(), reward.itemTopic));
}

// Checks the stored state and the clock itself, whatever the card shows. Rewards are granted and
// the day marked claimed before the single save, so that save holds both.
bool DailyRewardManager::ClickClaimReward(int k) {
    if (!userData || !gamePlayManager || !dailyRewardData) return false;
    UserData& u = *userData;
    const int days = daily_calendar::DayCount(*dailyRewardData, u);
    if (k < 0 || k >= days) return false;
    const int state = u.dailyRewardClaimState[size_t(k)];
    const int today = daily_calendar::Today(u, engine::WallClock::Now());
    // Claimable by the stored state, or come by the clock (the waiting card after midnight).
    const bool claimable = state == daily_calendar::kFree || state == daily_calendar::kByAd ||
                           (state == daily_calendar::kNotCome && k <= today);
    if (!claimable) {
        engine::LogWarning("DailyRewardManager: day ", k + 1, " is not claimable");
        return false;
    }
    GameFlow& flow = *gamePlayManager;
    if (itemRewardParent) retention::ClearChildren(*itemRewardParent);
    for (const ItemReward& reward : dailyRewardData->dayRewards[size_t(k)].itemRewardInDays) {
        // A reward that wasn't granted isn't listed, so the pop-up shows just what the player
        // received.
        if (!retention::GrantReward(reward, u, flow, "DailyReward", retention::ItemNotice::Raise))
            continue;
        if (itemRewardParent && entryTemplate)
            retention::AddRewardEntry(*entryTemplate, *itemRewardParent, reward,
                                      retention::TopicIcon(topicData.get(), reward.itemTopic));
    }
    // The event counts days from 0, unlike the warning above: the first day logs "day_unlock_0".
    // Free claims log it as well.
    zelk::GAManager::LogEvent("daily_reward_ads_unlock", {{"day", engine::Str("day_unlock_", k)}});
    u.dailyRewardClaimState[size_t(k)] = daily_calendar::kClaimed;
    flow.SaveUserData();
    // Worked out after the state is stored; earlier, today's day would still count as unclaimed
    // and keep the badge on.
    ShowBadge(daily_calendar::Badge(u, days, today));
    ui_nodes::Show(uiPopupReward.get());
    if (itemRewardParent) retention::CelebrateRewards(*itemRewardParent, rubyCounter.get());
    return true;
}

// Fires once per load, as clearing nextDay_ makes later steps return early. The profile isn't
// promoted here; ClickClaimReward accepts a day still stored as kNotCome once the clock has
// reached it.
void DailyRewardManager::FixedUpdate() {
    if (nextDay_.ticks == 0 || engine::WallClock::Now() < nextDay_) return;
    nextDay_ = {};
    ShowBadge(1);
}

void DailyRewardManager::OnClickCloseReward() {
    ui_nodes::Hide(uiPopupReward.get());
    if (itemRewardParent) retention::ClearChildren(*itemRewardParent);
}
