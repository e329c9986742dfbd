// The command line's notification tools, run without a window on the data directory:
//   --deliver-notifications  shows what is due through the desktop's notification service and
//                            leaves the rest pending (a desktop timer runs it: see
//                            docs/notifications.md)
//   --schedule-reminders     schedules the reminder set on the profile, as the game never does
//                            by itself (for testers)
// Both hold the data directory's lock while they work, so a running game and a timer never
// write the schedule at once.
#pragma once

namespace app {

// The content file shown as the notifications' icon ("logo").
inline constexpr const char* kNotificationIcon = "Sprites/UI/crown.png";

// Each returns the process's exit status; the data directory has been set.
int RunDeliverNotifications();
int RunScheduleReminders();

}  // namespace app
