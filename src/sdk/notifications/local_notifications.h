// Local notifications, as a phone's notification service keeps them: channels, notifications
// scheduled for a fire time, the identifiers the service hands out, cancel by identifier. On the
// desktop the schedule is a file in the data directory ("notifications.json") and nothing runs
// in the background: `catwalk-crown --deliver-notifications`, run by a timer of the desktop
// (docs/notifications.md), hands what is due to the desktop's notification service.
//
// The file. It is read on first use and written atomically after every change, or once at the
// end of a DeferWrites scope (a set of 364 is one write, not 364). A file that cannot be read
// or is not a schedule is kept aside (engine::KeepAside), logged as an error, and a fresh empty
// schedule is written in its place. The schedule is bounded: at most kMaxPending notifications
// and kMaxChannels channels, texts cut to kMaxTextBytes; a send beyond the bound is refused.
//
// One schedule per data directory: Default() follows engine::DataDirectory(), so a test's
// temporary directory has a schedule of its own. Main thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/wallclock.h"

namespace sdk {

struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    int importance = 3;  // 0 none to 5 urgent; 3 is the default importance
};

struct LocalNotification {
    std::string title;
    std::string text;
    std::string smallIcon;  // icon resource names, resolved by whoever shows the notification
    std::string largeIcon;
    engine::DateTime fireTime;
};

struct ScheduledNotification {
    int id = 0;
    std::string channelId;
    LocalNotification notification;
};

// What one delivery did.
struct DeliveryReport {
    int due = 0;      // taken off the schedule
    int shown = 0;    // handed to the desktop and accepted
    int missed = 0;   // due long before the delivery ran, dropped unshown
    int pending = 0;  // still scheduled afterwards
};

class NotificationSchedule {
  public:
    static constexpr const char* kFileName = "notifications.json";
    static constexpr size_t kMaxPending = 1000;
    static constexpr size_t kMaxChannels = 16;
    static constexpr size_t kMaxTextBytes = 512;

    // The schedule of `path`, read at once.
    explicit NotificationSchedule(std::string path);
    // The schedule of the current data directory.
    static NotificationSchedule& Default();

    // Registers a channel, or updates the one with the same id.
    void RegisterChannel(const NotificationChannel& channel);
    // Schedules `notification` on channel `channelId`; returns its identifier (1 and up, never
    // handed out twice by one schedule), or -1 (logged) when the channel is not registered or
    // the schedule is full.
    int SendNotification(const LocalNotification& notification, std::string_view channelId);
    // Cancels a scheduled notification; an identifier that is not scheduled is ignored.
    void CancelNotification(int id);

    std::vector<ScheduledNotification> Pending() const { return pending_; }
    std::vector<NotificationChannel> Channels() const { return channels_; }
    const NotificationChannel* FindChannel(std::string_view id) const;

    // Shows a notification; true when the desktop took it.
    using ShowFn = std::function<bool(const ScheduledNotification&, const NotificationChannel&)>;
    // Takes every notification due by `now` off the schedule and shows it with `show`. Of
    // those due longer than kMissedAfterSeconds before `now` (the computer was off, the timer did
    // not run) only the newest is shown: a week away gives one reminder, not seven.
    static constexpr double kMissedAfterSeconds = 3600;
    DeliveryReport DeliverDue(engine::DateTime now, const ShowFn& show);

    // Holds the file's writes while it lives, then writes once if anything changed.
    class DeferWrites {
      public:
        explicit DeferWrites(NotificationSchedule& schedule);
        ~DeferWrites();
        DeferWrites(const DeferWrites&) = delete;
        DeferWrites& operator=(const DeferWrites&) = delete;

      private:
        NotificationSchedule& schedule_;
    };

    const std::string& path() const { return path_; }

  private:
    void Read();
    void Changed();
    void Write();

    std::string path_;
    std::vector<NotificationChannel> channels_;
    std::vector<ScheduledNotification> pending_;
    int nextId_ = 1;
    int deferred_ = 0;
    bool dirty_ = false;
};

// [SECTION] The desktop's notification service

// Shows one notification through the freedesktop notification service on the session bus (the
// bus of DBUS_SESSION_BUS_ADDRESS, else $XDG_RUNTIME_DIR/bus). `iconPath` may be empty. False
// when there is no session bus or no service answered; `error` then says why in a few words.
bool ShowDesktopNotification(const std::string& appName, const std::string& title,
                             const std::string& text, const std::string& iconPath, int importance,
                             std::string* error = nullptr);

}  // namespace sdk
