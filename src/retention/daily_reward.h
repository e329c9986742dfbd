// DailyRewardManager: the daily reward calendar of the game-play scene's home screen (the
// DailyReward subtree of content/Layouts/GamePlay.json). Day 1 is the day the profile was made;
// every later local calendar day makes the next day claimable, and missed days stay claimable.
// A day is claimed for free or, for days marked so, by a rewarded ad; its rubies, items and
// effects are granted at once and listed in a reward pop-up. The badge on the home screen's daily
// button shows while today's day is not claimed.
//
// The calendar (DailyCalendar) counts local calendar days on the wall clock: a day's state in the
// profile is 0 not come yet, 1 claimable for free, 2 claimable by ad, 3 claimed. Loading promotes
// every day up to today that has not come yet, selects the first claimable day, and gives each
// card its display state (DailyState); the card of tomorrow counts down to local midnight on the
// fixed step and then offers a free claim, even on a day that asks for an ad.
//
// Cycles: the calendar holds min(configured days, 20) days. Once every one of them is claimed and
// the calendar's last day is over, the next load starts a new cycle on that day: every state goes
// back to 0 and the new day 1 is today. The cycle's first day is kept in the profile's
// dailyRewardIndex, as days after the date of loginFirstTimeDate (0 for the first cycle), so the
// first-play date itself never moves. A player who misses days keeps them until claimed; the
// cycle never ends with days unclaimed, and the calendar never reads past its days.
//
// The clock set back: a today before the cycle's first day considers no day (nothing promoted,
// nothing selected, the badge as it was); a claimed day stays claimed whatever the clock says, and
// a day is only claimed when it is claimable by the stored states or has come by the clock.
#pragma once

#include <memory>
#include <vector>

#include "ads_game/game_ads.h"
#include "engine/core/object.h"
#include "engine/core/wallclock.h"
#include "records/catalogue.h"

struct UserData;
class GameFlow;
namespace engine {
class Image;
class Text;
}  // namespace engine

class DailyRewardManager;

// The calendar's rules over the profile, apart from any screen.
namespace daily_calendar {

// Stored states of a day.
inline constexpr int kNotCome = 0, kFree = 1, kByAd = 2, kClaimed = 3;

// The days the calendar holds: the configured days, at most the profile's 20 stored states.
int DayCount(const DailyRewardData& data, const UserData& profile);
// The cycle's day index of `now` (0 on the cycle's first day; negative when the clock is set
// before it).
int Today(const UserData& profile, engine::DateTime now);
// Starts a new cycle on `now`'s day when every day of the current one is claimed and its last day
// is over; true when it did (the caller saves).
bool StartNewCycleIfDue(UserData& profile, int dayCount, engine::DateTime now);

// What a load found: the day to select (-1: none) and the badge (unset, when the clock is before
// the cycle: keep it as it is; hidden when no day is claimable).
struct LoadResult {
    int selectDay = -1;
    int badge = -1;  // -1 keep, 0 hidden, 1 shown
};
// Promotes the days up to `today` that have not come yet (by ad where the day asks for one) and
// works out the selection and the badge.
LoadResult Promote(UserData& profile, const DailyRewardData& data, int dayCount, int today);
// The badge by the same rule, without promoting: -1 when the clock is before the cycle.
int Badge(const UserData& profile, int dayCount, int today);
// The card state of day `k` on `today` by its stored state.
DailyState CardState(const UserData& profile, int k, int today);

}  // namespace daily_calendar

// One day card of the calendar.
class DailyRewardDay : public engine::Component {
  public:
    engine::Ref<DailyRewardManager> dailyRewardManager;
    int dayIndex = 0;
    engine::Ref<engine::Image> dayIcon;
    engine::Ref<engine::Text> dayName;
    engine::Ref<engine::GameObject> selected;
    std::vector<engine::Ref<engine::GameObject>> received;
    engine::Ref<engine::GameObject> claimBtn;
    engine::Ref<engine::GameObject> rewardAds;
    engine::Ref<engine::GameObject> claimIn;
    engine::Ref<engine::Text> timeTmp;
    bool activeWaitingTime = false;
    engine::DateTime endDay;
    DailyState currentState = DailyState::None;

    // Binds the fields to the card's nodes and hooks its buttons.
    void BindCard();
    // Index, picture and the label "DAY{n}" with the day number.
    void LoadDayData(int index, const std::string& icon, DailyRewardManager& manager);
    // Hides every state's nodes, then shows what `state` shows; Waiting starts the countdown to
    // the next local midnight.
    void LoadDayState(DailyState state);
    void TriggerSelectDay(bool on);
    void OnClickSelect();
    // Claims the day and shows it received.
    void OnClickClaim();
    // Asks for a rewarded ad; the day is claimed when the ad's reward is earned.
    void OnClickRewardAds();

    // The countdown of a waiting card: at midnight the card offers a free claim.
    void FixedUpdate() override;
};

class DailyRewardManager : public engine::Component {
  public:
    // [SECTION] Binding (the scene)

    // Binds the fields to the nodes under DailyReward of the game-play layout `root`, the badge
    // on the home screen's daily button, and hooks the reward pop-up's button.
    void BindLayout(engine::GameObject& root);

    std::shared_ptr<const DailyRewardData> dailyRewardData;
    std::shared_ptr<const TopicData> topicData;  // the pictures of the items' topics
    GameAds* ads = &GameAds::Default();          // a test gives a fake

    // [SECTION] Operations

    // The level's profile: stores it with the flow and loads the calendar.
    void DailyRewardGetData(UserData& profile, GameFlow& flow);
    // Starts a new cycle when one is due, promotes the days that have come, builds the cards and
    // selects the first claimable day.
    void LoadDayReward();
    // Selects card `k` and previews its rewards.
    void LoadSelectedDayReward(int k);
    // Grants day `k`'s rewards, logs "daily_reward_ads_unlock", stores the day claimed, updates
    // the badge and shows the reward pop-up. A day that is not claimable (claimed already, or
    // not come by the clock) grants nothing; returns whether it granted.
    bool ClickClaimReward(int k);
    // Hides the reward pop-up and empties its list.
    void OnClickCloseReward();

    // At the local midnight after a load, tomorrow's day has come: the badge shows, pop-up open
    // or not.
    void FixedUpdate() override;

    // [SECTION] Fields (bound by BindLayout; state)

    engine::Ref<engine::GameObject> dayTemplate;
    engine::Ref<engine::GameObject> dayParent;
    engine::Ref<engine::GameObject> dayItemParent;
    engine::Ref<engine::GameObject> entryTemplate;
    engine::Ref<engine::GameObject> rewardReady;
    engine::Ref<engine::GameObject> itemRewardParent;
    engine::Ref<engine::GameObject> uiPopupReward;
    engine::Ref<engine::GameObject> rubyCounter;  // where claimed rubies fly to
    std::vector<engine::Ref<DailyRewardDay>> dailyRewardDays;
    int selectedDay = -1;
    UserData* userData = nullptr;
    engine::Ref<GameFlow> gamePlayManager;

  private:
    void ShowBadge(int badge);

    engine::DateTime nextDay_;  // when tomorrow's day comes; ticks 0 once it has, or for none
};
