// AndroidNotificationsManager: the reminder notifications posted while the game is closed. At the
// first launch of a profile it schedules one notification a day for the next 364 days, each
// with a title and text drawn from five pairs; the reminder set of twelve on a widening
// schedule (1 to 30 days) replaces any earlier reminder set when it is scheduled. The
// notifications go to the local notification service (sdk/notifications) on the channel
// "default_channel", registered 4 s after every launch.
//
// The game itself never schedules the reminder set: `catwalk-crown --schedule-reminders` does,
// for testers (SetupRemindNoti).
#pragma once

#include <array>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/wallclock.h"
#include "zelk/services/singleton.h"

struct UserData;
class GameFlow;
namespace sdk {
class NotificationSchedule;
}

// A notification's words.
struct NotificationText {
    const char* title;
    const char* text;
};

// A reminder: its words and how many days after the scheduling it fires.
struct ReminderText {
    int delayDays;
    NotificationText words;
};

class AndroidNotificationsManager : public zelk::SingletonComponent<AndroidNotificationsManager> {
  public:
    static constexpr const char* kClassName = "AndroidNotificationsManager";
    // Built by the start-up scene with the profile and the flow.
    static constexpr bool kCreateOnDemand = false;
    AndroidNotificationsManager() { dontDestroyOnLoad = true; }

    static constexpr float kStartDelaySeconds = 4;
    static constexpr int kDailyCount = 364;
    static constexpr const char* kChannelId = "default_channel";
    static constexpr const char* kChannelName = "Default Channel";
    static constexpr const char* kChannelDescription = "For Generic notifications";
    static constexpr int kChannelImportance = 3;
    static constexpr const char* kSmallIcon = "icon";
    static constexpr const char* kLargeIcon = "logo";
    static const std::array<NotificationText, 5> kDailyTexts;
    static const std::array<ReminderText, 12> kReminders;

    // The profile the manager reads and changes, and the flow that saves it; set before it wakes.
    UserData* userData = nullptr;
    engine::Ref<GameFlow> gameFlow;

    // Waits kStartDelaySeconds (real time: the login gate may stop the game clock), registers
    // the channel, then SetupDailyNoti.
    void Start() override;

    // The daily set, once per profile: nothing when activeDailyNoti is set; otherwise 364
    // notifications one day apart from now, then activeDailyNoti is set and saved.
    void SetupDailyNoti();
    // The reminder set: cancels the identifiers of listRemindNoti, schedules the twelve from now,
    // keeps their identifiers in listRemindNoti and saves.
    void SetupRemindNoti();

    // Registers "default_channel" with `schedule`.
    static void RegisterChannel(sdk::NotificationSchedule& schedule);
    // What SetupDailyNoti and SetupRemindNoti do to `profile` and `schedule` at `now`, without
    // saving; the daily set returns false when the profile has it already.
    static bool ScheduleDailySet(UserData& profile, sdk::NotificationSchedule& schedule,
                                 engine::DateTime now);
    static void ScheduleReminderSet(UserData& profile, sdk::NotificationSchedule& schedule,
                                    engine::DateTime now);

  private:
    engine::Routine StartAfterDelay();
    void Save();
};

// The manager for the run, made live over `profile` and `flow` (a later start-up scene's gives
// way to the live one).
void AddNotificationsManager(UserData& profile, GameFlow& flow);
