/*
 * Schedules two sets of local notifications: daily ones, set up once per profile, and reminders,
 * replaced whenever they are set up again. Start launches a coroutine that waits, registers the
 * channel and then sets up the daily set; reminders have their own entry, SetupRemindNoti. The two
 * Schedule functions work only on the profile, schedule and time passed in, and record their
 * result on the profile. The Setup methods supply the default schedule and the clock, and save
 * afterwards.
 */
#include "reminders/android_notifications_manager.h"

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/wallclock.h"
#include "flow/scene_flow.h"
#include "records/user_data.h"
#include "sdk/notifications/local_notifications.h"

using engine::DateTime;

// Pairs 0 and 1 have words of our own; the others are the game's long-standing texts (pair 3's
// text keeps its trailing blank).
const std::array<NotificationText, 5> AndroidNotificationsManager::kDailyTexts = {{
    {"You're So Close!", "One more show and the crown is yours. Come back and win it!"},
    {"Enjoy Your Day With Perfect Outfits", "New looks are waiting on the runway. Play now!"},
    {"You've Received Challenges From Other Users", "Play now and become the Fashion champion"},
    {"OMG, You Have Good Fashion Sense", "Open app and beat other players. Ready? "},
    {"I Know You're A Fashion Queen", "Show us your gorgeous outfits"},
}};

// Each number is the delay in days from the moment of scheduling. The array size must follow the
// list: too many entries do not compile, too few leave default ones that would still be scheduled.
const std::array<ReminderText, 12> AndroidNotificationsManager::kReminders = {{
    {1, {"Victory is yours!", "Let's play and increase your winnings"}},
    {2, {"The runway is calling!", "Prepare for the coming fashion show now"}},
    {4, {"Ready to steal the show?", "Show us your gorgeous outfit"}},
    {6, {"Do you wanna be famous?", "Pick the hottest looks and walk your way to the top"}},
    {8, {"Hey, YOU. Don't give up", "Your next win is one show away. Come back and play!"}},
    {10, {"You're so close!", "A few more wins and you're the queen of the runway"}},
    {12, {"A winner never stops trying", "Open app and beat other players. Ready?"}},
    {15,
     {"Your friends are playing now",
      "Open app and beat them all to become the first fashion queen."}},
    {18,
     {"You've received challenges from other users", "Play now and become the Fashion champion"}},
    {22,
     {"Enjoy your day with perfect outfits",
      "Fresh styles just landed. Open the game and try them on!"}},
    {26, {"OMG, you have good fashion sense", "Show us your favorite outfits now"}},
    {30, {"Hey Long time no see", "Let's play and show us your upgraded skills."}},
}};

namespace {

sdk::LocalNotification Notification(const NotificationText& words, DateTime fireTime) {
    return {words.title, words.text, AndroidNotificationsManager::kSmallIcon,
            AndroidNotificationsManager::kLargeIcon, fireTime};
}

}  // namespace

void AndroidNotificationsManager::RegisterChannel(sdk::NotificationSchedule& schedule) {
    schedule.RegisterChannel({kChannelId, kChannelName, kChannelDescription, kChannelImportance});
}

void AndroidNotificationsManager::Start() {
    StartRoutine(StartAfterDelay());
}

engine::Routine AndroidNotificationsManager::StartAfterDelay() {
    co_await engine::WaitRealtime(kStartDelaySeconds);
    // The channel comes first because Android 8 and later do not show a notification whose channel
    // does not exist.
    RegisterChannel(sdk::NotificationSchedule::Default());
    SetupDailyNoti();
}

void AndroidNotificationsManager::SetupDailyNoti() {
    if (!userData) return;
    // Saves only when a set was scheduled; on later starts the flag is already on the profile and
    // nothing changes.
    if (ScheduleDailySet(*userData, sdk::NotificationSchedule::Default(), engine::WallClock::Now()))
        Save();
}

void AndroidNotificationsManager::SetupRemindNoti() {
    if (!userData) return;
    ScheduleReminderSet(*userData, sdk::NotificationSchedule::Default(), engine::WallClock::Now());
    // Saved on each call, because the new ids are needed to cancel this set next time, perhaps
    // after a restart.
    Save();
}

bool AndroidNotificationsManager::ScheduleDailySet(UserData& profile,
                                                   sdk::NotificationSchedule& schedule,
                                                   DateTime now) {
    if (profile.activeDailyNoti) return false;
    {
        sdk::NotificationSchedule::DeferWrites oneWrite(schedule);
        for (int i = 0; i < kDailyCount; ++i) {
            // Drawn afresh for each day, so two days can carry the same text.
            const NotificationText& words =
                kDailyTexts[size_t(engine::Random::Range(0, int(kDailyTexts.size())))];
            // The first falls one day from now: scheduled on Monday at 18:00, i = 0 fires on
            // Tuesday at 18:00 and i = 1 on Wednesday.
            schedule.SendNotification(Notification(words, now.AddDays(i + 1)), kChannelId);
        }
    }
    profile.activeDailyNoti = true;
    engine::Log("AndroidNotificationsManager: ", kDailyCount, " daily notifications from ",
                now.AddDays(1).ToString());
    return true;
}

void AndroidNotificationsManager::ScheduleReminderSet(UserData& profile,
                                                      sdk::NotificationSchedule& schedule,
                                                      DateTime now) {
    // Lives to the end of the function, so it spans both the cancellations and the new
    // notifications.
    sdk::NotificationSchedule::DeferWrites oneWrite(schedule);
    // Cancel before clearing, as the list holds the ids of the old set. If that set was made on 1
    // June and this runs on 3 June, the 4-day reminder due on 5 June goes, and the new first one
    // is due on 4 June.
    for (int id : profile.listRemindNoti)
        schedule.CancelNotification(id);
    profile.listRemindNoti.clear();
    for (const ReminderText& reminder : kReminders) {
        profile.listRemindNoti.push_back(schedule.SendNotification(
            Notification(reminder.words, now.AddDays(reminder.delayDays)), kChannelId));
    }
    engine::Log("AndroidNotificationsManager: ", kReminders.size(), " reminders from ",
                now.ToString());
}

void AndroidNotificationsManager::Save() {
    // Without a flow the changes stay in memory only.
    if (gameFlow) gameFlow->SaveUserData();
}

void AddNotificationsManager(UserData& profile, GameFlow& flow) {
    engine::GameObject* object =
        engine::GameObject::Create(AndroidNotificationsManager::kClassName);
    // Kept inactive until both pointers are set: were Start's routine to reach SetupDailyNoti
    // without a profile, it would schedule nothing.
    object->SetActive(false);
    auto* manager = object->AddComponent<AndroidNotificationsManager>();
    // Only addresses are kept, so the profile and the flow must outlive the manager.
    manager->userData = &profile;
    manager->gameFlow = &flow;
    object->SetActive(true);
}
