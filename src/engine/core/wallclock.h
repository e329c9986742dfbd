// Wall-clock "now" as local date and time. Game code asks WallClock::Now(), never the system
// clock, so that tests and replays can set the day. DateTime counts 100 ns ticks since
// 00:00 of 1 January of year 1 (proleptic Gregorian), with no time zone attached.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace engine {

struct DateTime {
    int64_t ticks = 0;

    static constexpr int64_t kTicksPerSecond = 10'000'000;
    static constexpr int64_t kTicksPerDay = 86'400 * kTicksPerSecond;

    // Fields out of range roll over into the next larger one, as on a calendar: month 13 is
    // January of the next year, 30 February is 1 or 2 March, day 0 the previous month's last.
    static DateTime FromParts(int year, int month, int day, int hour = 0, int minute = 0,
                              int second = 0);
    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const;
    int Minute() const;
    int Second() const;
    int DayOfWeek() const;  // 0 = Sunday
    // Whole days since 1 January of year 1: the calendar day, ignoring the time of day.
    int64_t DayNumber() const { return ticks / kTicksPerDay; }
    DateTime Date() const { return {DayNumber() * kTicksPerDay}; }
    DateTime AddSeconds(double seconds) const;
    DateTime AddDays(int days) const { return {ticks + days * kTicksPerDay}; }
    double SecondsSince(DateTime earlier) const;
    std::string ToString() const;  // "2026-12-30 14:05:09"
    auto operator<=>(const DateTime&) const = default;
};

struct WallClock {
    // The local time now: the system clock in the local time zone unless a source is set.
    static DateTime Now();
    // Replaces the source (tests, replays); an empty function restores the system clock.
    // Thread-safe: SDK workers read the clock too.
    static void SetSource(std::function<DateTime()> source);
};

// A settable clock for tests: it is WallClock's source while it lives, then the previous
// source comes back (fakes nest). Readable from any thread; set it from the test's thread.
class FakeWallClock {
  public:
    explicit FakeWallClock(DateTime start);
    ~FakeWallClock();
    FakeWallClock(const FakeWallClock&) = delete;
    FakeWallClock& operator=(const FakeWallClock&) = delete;
    void Set(DateTime now) { now_.store(now); }
    void Advance(double seconds) { now_.store(now_.load().AddSeconds(seconds)); }
    DateTime Now() const { return now_.load(); }

  private:
    std::atomic<DateTime> now_;
    std::function<DateTime()> previous_;
};

}  // namespace engine
