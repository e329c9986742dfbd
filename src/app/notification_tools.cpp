/*
 * Runs two one-shot commands on the player's stored data and turns each outcome into a process
 * exit status. Both begin with the same helper, which takes the data directory's lock or, when it
 * cannot, fills in the status to return. The lock is a local of each command, so it outlives all
 * the work on the schedule and the profile. One command hands due notifications to the desktop
 * through a callback; the other fills the schedule from the profile and writes the profile back.
 */
#include "app/notification_tools.h"

#include <cstdio>
#include <string>

#include "engine/assets/assets.h"
#include "engine/core/log.h"
#include "engine/core/wallclock.h"
#include "engine/platform/data_lock.h"
#include "engine/platform/platform.h"
#include "records/profile_store.h"
#include "reminders/android_notifications_manager.h"
#include "sdk/notifications/local_notifications.h"

namespace app {

namespace {

constexpr const char* kAppName = "Catwalk Crown";

// The data directory's lock; false (said on stderr) when it is not ours. `busyIsFine`: another
// holder (the game itself) is no failure, only a reason to do nothing now.
bool LockDataDirectory(engine::DataLock& lock, bool busyIsFine, int& status) {
    const std::string& dir = engine::DataDirectory();
    engine::DataLockResult result = lock.TryLock(dir);
    if (result.status == engine::DataLockStatus::Held) return true;
    if (result.status == engine::DataLockStatus::InUse) {
        std::fprintf(stderr, "catwalk-crown: the profile in %s is in use by a running game; %s\n",
                     dir.c_str(), busyIsFine ? "nothing delivered now" : "close it first");
        // The status is written only when false is returned: a busy directory gives 0 to the
        // delivery run and 3 to scheduling.
        status = busyIsFine ? 0 : 3;
        return false;
    }
    std::fprintf(stderr, "catwalk-crown: cannot use %s (%s)\n", dir.c_str(),
                 result.message.c_str());
    status = 3;
    return false;
}

}  // namespace

int RunDeliverNotifications() {
    engine::DataLock lock;
    int status = 0;
    if (!LockDataDirectory(lock, true, status)) return status;
    const std::string icon = engine::Assets::ContentRoot() + "/" + kNotificationIcon;
    // An empty path stands for a missing icon, so the notification is still sent.
    const std::string iconPath = engine::FileExists(icon) ? icon : "";
    std::string lastError;
    sdk::DeliveryReport report = sdk::NotificationSchedule::Default().DeliverDue(
        engine::WallClock::Now(),
        [&](const sdk::ScheduledNotification& s, const sdk::NotificationChannel& channel) {
            return sdk::ShowDesktopNotification(kAppName, s.notification.title, s.notification.text,
                                                iconPath, channel.importance, &lastError);
        });
    std::printf("catwalk-crown: %d notification(s) due, %d shown, %d missed, %d pending\n",
                report.due, report.shown, report.missed, report.pending);
    // No desktop service is no failure: a timer runs again, and the game goes on without it.
    if (report.shown < report.due - report.missed)
        std::printf("catwalk-crown: the desktop did not show them: %s\n", lastError.c_str());
    return 0;
}

int RunScheduleReminders() {
    engine::DataLock lock;
    int status = 0;
    if (!LockDataDirectory(lock, false, status)) return status;
    UserData profile = LoadProfile();
    sdk::NotificationSchedule& schedule = sdk::NotificationSchedule::Default();
    AndroidNotificationsManager::RegisterChannel(schedule);
    AndroidNotificationsManager::ScheduleReminderSet(profile, schedule, engine::WallClock::Now());
    SaveProfile(profile);
    // A failed flush returns 1 before the success line, so that line never reports reminders that
    // were not written.
    if (!FlushProfile()) return 1;
    std::printf("catwalk-crown: %zu reminders scheduled, the first on %s\n",
                profile.listRemindNoti.size(),
                engine::WallClock::Now().AddDays(1).ToString().c_str());
    return 0;
}

}  // namespace app
