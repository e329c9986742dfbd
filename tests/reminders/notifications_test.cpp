// The reminder notifications: the schedule file of the local notification service (identifiers,
// cancel, the bound, a file that is no schedule), the delivery of what is due, and the manager's
// daily set and reminder set on a profile.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/core/wallclock.h"
#include "engine/platform/platform.h"
#include "engine/testing/harness.h"
#include "records/user_data.h"
#include "reminders/android_notifications_manager.h"
#include "sdk/notifications/local_notifications.h"
#include "test_flow.h"

using engine::DateTime;
using sdk::NotificationSchedule;

namespace {

constexpr double kDay = 86400;

const sdk::NotificationChannel kChannel{"default_channel", "Default Channel",
                                        "For Generic notifications", 3};

// Only the fire time and the title vary between tests; the texts and icons are fixed so that
// entries can be told apart by title.
sdk::LocalNotification At(DateTime when, std::string title = "Come back!") {
    return {std::move(title), "Play now", "icon", "logo", when};
}

// Each NotificationSchedule built on path() reads the file afresh, which is how these tests play
// the next run. The wall clock moves when a test advances it, so two calls of now() can be
// compared for equality.
struct ScheduleTest : ::testing::Test {
    engine::testing::Harness h;
    std::string path() const { return engine::DataPath(NotificationSchedule::kFileName); }
    DateTime now() { return engine::WallClock::Now(); }
};

TEST_F(ScheduleTest, TheScheduleKeepsItsNotificationsAndIdentifiersAcrossRuns) {
    std::vector<int> ids;
    {
        // The inner scope ends this schedule before the next one opens the same file, so what the
        // second one knows can only have come from disk.
        NotificationSchedule schedule(path());
        schedule.RegisterChannel(kChannel);
        for (int d = 1; d <= 3; ++d)
            ids.push_back(schedule.SendNotification(At(now().AddDays(d)), kChannel.id));
        // The middle one goes, so the checks below also show that the order of the remaining two
        // is kept.
        schedule.CancelNotification(ids[1]);
        schedule.CancelNotification(999);  // not scheduled: ignored
    }
    NotificationSchedule again(path());
    ASSERT_EQ(again.Pending().size(), 2u);
    EXPECT_EQ(again.Pending()[0].id, ids[0]);
    EXPECT_EQ(again.Pending()[1].id, ids[2]);
    EXPECT_EQ(again.Pending()[1].notification.fireTime, now().AddDays(3));
    ASSERT_NE(again.FindChannel("default_channel"), nullptr);
    EXPECT_EQ(again.FindChannel("default_channel")->description, "For Generic notifications");
    // A cancelled identifier is never handed out again, not even by the next run.
    const int next = again.SendNotification(At(now()), kChannel.id);
    // Being above ids[2] shows that identifiers come from a stored counter and not from the lowest
    // free number, which would have given ids[1] again.
    EXPECT_GT(next, ids[2]);
    EXPECT_EQ(std::set<int>(ids.begin(), ids.end()).count(next), 0u);
}

TEST_F(ScheduleTest, ASendIsRefusedWithoutItsChannelAndBeyondTheBound) {
    NotificationSchedule schedule(path());
    // A send answers -1 when refused. The channel has to be registered first, even if its
    // identifier is right.
    EXPECT_EQ(schedule.SendNotification(At(now()), "default_channel"), -1);
    schedule.RegisterChannel(kChannel);
    {
        // The guard's scope closes before the file is read again below, where a new schedule must
        // find all kMaxPending entries.
        NotificationSchedule::DeferWrites oneWrite(schedule);
        for (size_t i = 0; i < NotificationSchedule::kMaxPending; ++i)
            ASSERT_GT(schedule.SendNotification(At(now()), kChannel.id), 0);
    }
    EXPECT_EQ(schedule.SendNotification(At(now()), kChannel.id), -1);
    EXPECT_EQ(NotificationSchedule(path()).Pending().size(), NotificationSchedule::kMaxPending);
    // Texts are bounded too, cut at a character's start.
    const std::string longTitle = std::string(NotificationSchedule::kMaxTextBytes - 1, 'a') + "é";
    // The schedule is full, so one entry must go before another send is accepted. Identifier 1 is
    // the first that a new file hands out.
    schedule.CancelNotification(1);
    schedule.SendNotification(At(now(), longTitle), kChannel.id);
    EXPECT_EQ(schedule.Pending().back().notification.title,
              std::string(NotificationSchedule::kMaxTextBytes - 1, 'a'));
}

TEST_F(ScheduleTest, AFileThatIsNoScheduleIsKeptAsideAndRebuilt) {
    // A schedule that reads correctly: its pending identifier 2 is below nextId 3, its channel
    // exists and its importance is in range. Several cases below are this text with a single value
    // replaced, so a rejection can be put down to that value.
    const std::string good =
        R"({"nextId": 3, "channels": [{"id": "c", "name": "C", "description": "", "importance": 3}],)"
        R"( "pending": [{"id": 2, "channel": "c", "title": "t", "text": "x", "smallIcon": "icon",)"
        R"( "largeIcon": "logo", "fireTicks": 5}]})";
    struct Case {
        const char* what;
        std::string text;
    };
    // The first two fail as JSON or by their outer type, the third lacks a list. In the fourth,
    // identifier 7 is not below nextId 3, so a later send could hand out the same number. The
    // replacement lengths 7 and 15 cover the key together with its digit.
    const Case cases[] = {
        {"not JSON", "{\"nextId\": 3, \"pend"},
        {"not an object", "[1, 2]"},
        {"no pending list", R"({"nextId": 1, "channels": []})"},
        {"an identifier not yet handed out",
         std::string(good).replace(good.find("\"id\": 2"), 7, "\"id\": 7")},
        {"a fire time that is text", std::string(good).replace(good.find("5}"), 1, "\"soon\"")},
        {"an importance out of range",
         std::string(good).replace(good.find("\"importance\": 3"), 15, "\"importance\": 9")},
    };
    {
        // Without this control a mistake in the good text would make the altered cases pass for
        // the wrong reason.
        ASSERT_TRUE(engine::WriteFileAtomic(path(), good));
        NotificationSchedule control(path());
        EXPECT_EQ(control.Pending().size(), 1u) << "the control case must read";
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(engine::WriteFileAtomic(path(), c.text));
        // Cleared so that the error found below belongs to this case and not to the one before.
        h.log().Clear();
        NotificationSchedule schedule(path());
        // Nothing is salvaged from a file that fails: the schedule starts empty even where a
        // single value was wrong.
        EXPECT_TRUE(schedule.Pending().empty());
        EXPECT_TRUE(h.log().Contains(engine::LogLevel::Error, "kept as"));
        // The unreadable file is beside the new one, as it was.
        bool keptAside = false;
        for (const auto& entry : std::filesystem::directory_iterator(engine::DataDirectory())) {
            const std::string name = entry.path().filename().string();
            // The name has a varying end, so the prefix is matched and the contents are compared
            // to prove that the bytes were kept unchanged. Removing the match leaves the directory
            // ready for the next case.
            if (name.rfind("notifications.json.corrupt-", 0) == 0 &&
                engine::ReadFile(entry.path().string()) == c.text) {
                keptAside = true;
                std::filesystem::remove(entry.path());
            }
        }
        EXPECT_TRUE(keptAside);
        // The rebuilt schedule is a file that reads and works.
        schedule.RegisterChannel(kChannel);
        // The counter starts over at 1; the nextId of 3 in the rejected text is not carried
        // across.
        EXPECT_EQ(schedule.SendNotification(At(now()), kChannel.id), 1);
        EXPECT_EQ(NotificationSchedule(path()).Pending().size(), 1u);
    }
}

TEST_F(ScheduleTest, DeliveryShowsWhatIsDueAndLeavesTheRestPending) {
    NotificationSchedule schedule(path());
    schedule.RegisterChannel(kChannel);
    // All four fire times are measured from this one moment, two of them before it and two after.
    const DateTime start = now();
    schedule.SendNotification(At(start.AddSeconds(-3 * kDay), "three days ago"), kChannel.id);
    schedule.SendNotification(At(start.AddSeconds(-2 * kDay), "two days ago"), kChannel.id);
    schedule.SendNotification(At(start.AddSeconds(10), "in ten seconds"), kChannel.id);
    schedule.SendNotification(At(start.AddSeconds(kDay), "tomorrow"), kChannel.id);

    std::vector<std::string> shown;
    // The return value tells the schedule whether the notification was shown; the last delivery of
    // this test returns false instead.
    auto show = [&shown](const sdk::ScheduledNotification& s, const sdk::NotificationChannel& c) {
        shown.push_back(s.notification.title + " on " + c.name);
        return true;
    };
    // Of two missed while the computer was off, only the newer shows.
    sdk::DeliveryReport first = schedule.DeliverDue(start, show);
    EXPECT_EQ(shown, std::vector<std::string>{"two days ago on Default Channel"});
    // Both past entries count as due, the older one is reported as missed, and the 10 second and
    // one day entries remain pending.
    EXPECT_EQ(first.due, 2);
    EXPECT_EQ(first.missed, 1);
    EXPECT_EQ(first.pending, 2);

    // Eleven seconds pass the ten second mark and leave the one for tomorrow in the future.
    h.wallClock().Advance(11);
    shown.clear();
    sdk::DeliveryReport second = schedule.DeliverDue(now(), show);
    EXPECT_EQ(shown, std::vector<std::string>{"in ten seconds on Default Channel"});
    EXPECT_EQ(second.shown, 1);
    // What was delivered is off the schedule on disk; the rest is still pending.
    std::vector<sdk::ScheduledNotification> left = NotificationSchedule(path()).Pending();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].notification.title, "tomorrow");
    // A refused show still takes it off: a reminder is not worth repeating every run.
    h.wallClock().Advance(kDay);
    // The refusal is reported as 0 shown, yet the entry is gone from the file afterwards.
    EXPECT_EQ(schedule.DeliverDue(now(), [](auto&, auto&) { return false; }).shown, 0);
    EXPECT_TRUE(NotificationSchedule(path()).Pending().empty());
}

// [SECTION] The manager

struct NotificationsManagerTest : ::testing::Test {
    engine::testing::Harness h;
    UserData profile;
    TestFlow flow;

    // The profile and the flow belong to the fixture and outlive a launch, so calling this again
    // plays a restart with the same saved player.
    void Launch() {
        h.Boot([this](engine::Scene&) { AddNotificationsManager(profile, flow); });
    }
    // Frames with the wall clock moving as the game's does.
    void Run(double seconds) {
        // The small margin absorbs rounding: ten additions of 0.1 give slightly less than 1, which
        // would otherwise add an eleventh frame to Run(1).
        for (double t = 0; t < seconds - 1e-9; t += 0.1) {
            h.wallClock().Advance(0.1);
            h.Step(0.1);
        }
    }
    std::vector<sdk::ScheduledNotification> Pending() {
        return NotificationSchedule::Default().Pending();
    }
};

TEST_F(NotificationsManagerTest, ANewProfileGetsADailyNotificationForAYearOnce) {
    const DateTime launch = engine::WallClock::Now();
    Launch();
    // Stops just short of the 4 second wait; the next 0.2 seconds cross it. Until then neither the
    // channel nor a notification may exist.
    Run(3.9);
    EXPECT_TRUE(Pending().empty());
    EXPECT_EQ(NotificationSchedule::Default().FindChannel("default_channel"), nullptr);
    Run(0.2);
    const sdk::NotificationChannel* channel =
        NotificationSchedule::Default().FindChannel("default_channel");
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->name, "Default Channel");
    EXPECT_EQ(channel->description, "For Generic notifications");
    EXPECT_EQ(channel->importance, 3);

    std::vector<sdk::ScheduledNotification> pending = Pending();
    ASSERT_EQ(pending.size(), 364u);
    // The first a day after the channel came, 4 s after launch; then one a day.
    EXPECT_NEAR(pending[0].notification.fireTime.SecondsSince(launch), kDay + 4, 0.11);
    std::set<std::string> titles;
    for (size_t i = 0; i < pending.size(); ++i) {
        // Spacing is measured from the first entry, not from its neighbour, so a small drift per
        // day would add up and be noticed.
        EXPECT_NEAR(pending[i].notification.fireTime.SecondsSince(pending[0].notification.fireTime),
                    double(i) * kDay, 1e-3);
        EXPECT_EQ(pending[i].notification.smallIcon, "icon");
        EXPECT_EQ(pending[i].notification.largeIcon, "logo");
        titles.insert(pending[i].notification.title);
        // Title and text are matched within one pair, which fails if the two were drawn
        // independently of each other.
        const auto& pairs = AndroidNotificationsManager::kDailyTexts;
        EXPECT_TRUE(std::any_of(pairs.begin(), pairs.end(), [&](const NotificationText& p) {
            return pending[i].notification.title == p.title &&
                   pending[i].notification.text == p.text;
        })) << "a title goes with its own text";
    }
    EXPECT_EQ(titles.size(), 5u) << "364 draws use every pair";
    // This flag is saved with the profile and is what keeps the second launch below from adding
    // another 364.
    EXPECT_TRUE(profile.activeDailyNoti);
    EXPECT_EQ(flow.saves, 1);

    // The next launch of the same profile schedules nothing more.
    engine::DestroyImmediate(&AndroidNotificationsManager::FindInstance()->gameObject());
    Launch();
    Run(5);
    EXPECT_EQ(Pending().size(), 364u);
    EXPECT_EQ(flow.saves, 1);
}

TEST_F(NotificationsManagerTest, TheReminderSetReplacesTheEarlierOne) {
    profile.activeDailyNoti = true;  // keeps the daily set out of the count
    Launch();
    // Waits until the manager has registered its channel, since a send without one is refused.
    Run(4.1);
    auto* manager = AndroidNotificationsManager::FindInstance();
    ASSERT_NE(manager, nullptr);
    manager->SetupRemindNoti();
    // Taken as a copy, because the second setup replaces the list in the profile.
    const std::vector<int> firstIds = profile.listRemindNoti;
    h.wallClock().Advance(3 * kDay);
    const DateTime second = engine::WallClock::Now();
    manager->SetupRemindNoti();

    std::vector<sdk::ScheduledNotification> pending = Pending();
    // Twelve and not twenty-four: the second setup cancels what the first one scheduled, including
    // entries whose time passed during the three days.
    ASSERT_EQ(pending.size(), 12u);
    // Days counted from the second setup, not the first, so the earliest reminder is one day after
    // it and the last is thirty.
    const int days[] = {1, 2, 4, 6, 8, 10, 12, 15, 18, 22, 26, 30};
    for (size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(pending[i].notification.fireTime, second.AddDays(days[i]));
        EXPECT_EQ(pending[i].id, profile.listRemindNoti[i]);
        EXPECT_EQ(pending[i].notification.title,
                  AndroidNotificationsManager::kReminders[i].words.title);
        EXPECT_EQ(std::count(firstIds.begin(), firstIds.end(), pending[i].id), 0);
    }
    // One save for each setup. The daily set adds none, as its flag was already on.
    EXPECT_EQ(flow.saves, 2);
}

}  // namespace
