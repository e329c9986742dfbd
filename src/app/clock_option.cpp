/*
 * Turns the text of a clock option into a ClockSetting and makes the wall clock follow it.
 * ParseClock tries the signed offset first and the full date second. ApplyClock fixes a start
 * moment, then installs a source that adds the time passed since.
 */
#include "app/clock_option.h"

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace app {

namespace {

// Hours may run past the end of a year of days: the offset is at most ten years.
constexpr double kMaxOffsetSeconds = 10 * 366 * 86400.0;

std::optional<ClockSetting> ParseOffset(const char* text) {
    if (text[0] != '+' && text[0] != '-') return std::nullopt;
    const char* digits = text + 1;
    // A digit straight after the sign keeps strtod from taking a second sign, leading spaces,
    // "inf" or "nan".
    if (!std::isdigit(static_cast<unsigned char>(digits[0]))) return std::nullopt;
    char* end = nullptr;
    const double amount = std::strtod(digits, &end);
    // Exactly one character may follow the number: "+1.5h" gives 1.5 * 3600 = 5400 seconds, while
    // "+3" fails.
    if (end == digits || std::strlen(end) != 1) return std::nullopt;
    double unit = 0;
    switch (*end) {
        case 's':
            unit = 1;
            break;
        case 'm':
            unit = 60;
            break;
        case 'h':
            unit = 3600;
            break;
        case 'd':
            unit = 86400;
            break;
        default:
            return std::nullopt;
    }
    const double seconds = amount * unit;
    if (!std::isfinite(seconds) || seconds > kMaxOffsetSeconds) return std::nullopt;
    ClockSetting setting;
    setting.offsetSeconds = text[0] == '-' ? -seconds : seconds;
    return setting;
}

std::optional<ClockSetting> ParseMoment(const char* text) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, used = 0;
    // Checking the consumed length too rejects "2027-3-31T23:59:50x", which has 19 characters but
    // parses only 18.
    if (std::strlen(text) != 19 ||
        std::sscanf(text, "%4d-%2d-%2dT%2d:%2d:%2d%n", &year, &month, &day, &hour, &minute, &second,
                    &used) != 6 ||
        used != 19)
        return std::nullopt;
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 ||
        second > 59)
        return std::nullopt;
    const engine::DateTime at = engine::DateTime::FromParts(year, month, day, hour, minute, second);
    // 31 April rolls over into May: no such day.
    if (at.Day() != day || at.Month() != month) return std::nullopt;
    ClockSetting setting;
    setting.at = at;
    return setting;
}

}  // namespace

std::optional<ClockSetting> ParseClock(const char* text) {
    if (std::optional<ClockSetting> offset = ParseOffset(text)) return offset;
    return ParseMoment(text);
}

void ApplyClock(const ClockSetting& setting) {
    // Now() is read before the source is replaced, so an offset counts from the clock in force
    // until then.
    const engine::DateTime start =
        setting.at ? *setting.at : engine::WallClock::Now().AddSeconds(setting.offsetSeconds);
    // The steady clock measures the elapsed time, so changes to the system's clock do not move the
    // run's time.
    const auto since = std::chrono::steady_clock::now();
    engine::WallClock::SetSource([start, since] {
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - since;
        return start.AddSeconds(elapsed.count());
    });
}

}  // namespace app
