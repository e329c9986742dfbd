/*
 * Converts between calendar fields and ticks, and supplies the current local time. FromParts turns
 * a date into a day count and adds the time of day, while the getters split the ticks again
 * through CivilOf and SecondOfDay. WallClock::Now asks the shared `source`, guarded by
 * sourceMutex, or the system clock when it is empty. Each FakeWallClock installs itself there and
 * later restores what it replaced, so nested fakes must be destroyed in reverse order of creation.
 */
#include "engine/core/wallclock.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <utility>

namespace engine {

namespace {

// Rounds down where plain division rounds toward zero: FloorDiv(-1, 7) is -1. Dates before an
// epoch depend on this.
int64_t FloorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// 1 January of year 1 counted from 1 January 1970.
constexpr int64_t kEpochDayOfYearOne = -719162;

// Days since 1970-01-01 of a proleptic Gregorian date, counting years from 1 March so that the
// leap day falls at the end. Linear in `day`, so days past the month's end roll over.
int64_t DaysFromCivil(int64_t year, int month, int64_t day) {
    // January and February count as the last months of the year before.
    year -= month <= 2;
    int64_t era = FloorDiv(year, 400);
    int64_t yearOfEra = year - era * 400;
    // (153 * m + 2) / 5 is the number of days before month m counted from March: 0 for March, 31
    // for April, 61 for May.
    int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

struct Civil {
    int64_t year;
    int month;
    int day;
};

Civil CivilFromDays(int64_t days) {
    days += 719468;
    int64_t era = FloorDiv(days, 146097);
    int64_t dayOfEra = days - era * 146097;
    // Takes out the leap days so that 365 divides evenly into years. The last term keeps the final
    // day of the era, 146096, in year 399 instead of 400.
    int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
    int day = int(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
    int month = int(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    return {yearOfEra + era * 400 + (month <= 2), month, day};
}

Civil CivilOf(DateTime t) {
    return CivilFromDays(FloorDiv(t.ticks, DateTime::kTicksPerDay) + kEpochDayOfYearOne);
}

int64_t SecondOfDay(DateTime t) {
    // Stays in range for negative ticks too: tick -1 is 23:59:59 of the day before.
    int64_t tickOfDay =
        t.ticks - FloorDiv(t.ticks, DateTime::kTicksPerDay) * DateTime::kTicksPerDay;
    return tickOfDay / DateTime::kTicksPerSecond;
}

DateTime SystemNow() {
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    DateTime t = DateTime::FromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                     local.tm_hour, local.tm_min, local.tm_sec);
    using Ticks = std::chrono::duration<int64_t, std::ratio<1, DateTime::kTicksPerSecond>>;
    // `seconds` holds whole seconds only; the difference restores the fraction, and is negative if
    // the conversion rounded up.
    t.ticks +=
        std::chrono::duration_cast<Ticks>(now - std::chrono::system_clock::from_time_t(seconds))
            .count();
    return t;
}

std::mutex sourceMutex;
std::function<DateTime()> source;

}  // namespace

DateTime DateTime::FromParts(int year, int month, int day, int hour, int minute, int second) {
    // Month 0 gives index -1, which floors to the previous year and month 12.
    int64_t monthIndex = int64_t(month) - 1;
    int64_t fullYear = year + FloorDiv(monthIndex, 12);
    int normalMonth = int(monthIndex - FloorDiv(monthIndex, 12) * 12) + 1;
    int64_t days = DaysFromCivil(fullYear, normalMonth, day) - kEpochDayOfYearOne;
    // Widened before multiplying so that large hour or minute values cannot overflow int.
    int64_t seconds = int64_t(hour) * 3600 + int64_t(minute) * 60 + second;
    return {days * kTicksPerDay + seconds * kTicksPerSecond};
}

int DateTime::Year() const {
    return int(CivilOf(*this).year);
}
int DateTime::Month() const {
    return CivilOf(*this).month;
}
int DateTime::Day() const {
    return CivilOf(*this).day;
}
int DateTime::Hour() const {
    return int(SecondOfDay(*this) / 3600);
}
int DateTime::Minute() const {
    return int(SecondOfDay(*this) / 60 % 60);
}
int DateTime::Second() const {
    return int(SecondOfDay(*this) % 60);
}

int DateTime::DayOfWeek() const {
    // 1 January of year 1 was a Monday.
    int64_t days = FloorDiv(ticks, kTicksPerDay);
    // The remainder can be as low as -6, so 8 is added: day 0 gives 1, Monday, and day -1 gives 0,
    // Sunday.
    return int((days % 7 + 8) % 7);
}

DateTime DateTime::AddSeconds(double seconds) const {
    return {ticks + std::llround(seconds * double(kTicksPerSecond))};
}

double DateTime::SecondsSince(DateTime earlier) const {
    // Subtracts as integers first, since present-day tick counts exceed what a double holds
    // exactly.
    return double(ticks - earlier.ticks) / double(kTicksPerSecond);
}

std::string DateTime::ToString() const {
    Civil c = CivilOf(*this);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04lld-%02d-%02d %02d:%02d:%02d",
                  static_cast<long long>(c.year), c.month, c.day, Hour(), Minute(), Second());
    return buf;
}

DateTime WallClock::Now() {
    std::function<DateTime()> current;
    {
        // The source is copied under the lock but called outside it, so a source that itself uses
        // WallClock does not deadlock.
        std::lock_guard lock(sourceMutex);
        current = source;
    }
    return current ? current() : SystemNow();
}

void WallClock::SetSource(std::function<DateTime()> newSource) {
    std::lock_guard lock(sourceMutex);
    source = std::move(newSource);
}

FakeWallClock::FakeWallClock(DateTime start) : now_(start) {
    std::lock_guard lock(sourceMutex);
    // The source captures `this`, so the fake must stay at one address. `now_` is already set when
    // other threads can first see it.
    previous_ = std::exchange(source, [this] { return now_.load(); });
}

FakeWallClock::~FakeWallClock() {
    std::lock_guard lock(sourceMutex);
    // Also discards any source set through SetSource during the fake's life.
    source = std::move(previous_);
}

}  // namespace engine
