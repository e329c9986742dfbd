/*
 * Exercises the engine's random numbers, number text, dates, wall clock and log through their
 * public calls. Many tests walk a table of cases in a loop and name the case in the failure
 * message, so one bad row can be told from the rest. The generator, the current clock, the log's
 * file and its console level are shared by the whole process. Tests therefore seed the generator
 * before they compare sequences, and put the time zone, the log settings and stderr back before
 * they end.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/str.h"
#include "engine/core/wallclock.h"

namespace engine {
namespace {

// [SECTION] Random

TEST(Random, SameSeedGivesSameSequence) {
    // Each round takes one int and one float, so the 128 values also show that mixing the two
    // overloads repeats. Ints below 1000 convert to float exactly, so comparing the vectors loses
    // nothing.
    auto draw = [] {
        std::vector<float> out;
        for (int i = 0; i < 64; ++i) {
            out.push_back(float(Random::Range(0, 1000)));
            out.push_back(Random::Range(-5.0f, 5.0f));
        }
        return out;
    };
    Random::InitState(42);
    std::vector<float> first = draw();
    Random::InitState(42);
    EXPECT_EQ(draw(), first);
    // A generator that ignored its seed would pass the comparison above; a neighbouring seed
    // giving another sequence rules that out.
    Random::InitState(43);
    EXPECT_NE(draw(), first);
}

TEST(Random, IntRangeIsHalfOpenAndGivesLoWhenEmpty) {
    struct Case {
        int lo, hi;
    };
    // Besides plain ranges the table has an empty one, {5, 5}, a reversed one, {7, 3}, and ranges
    // touching the limits of int. From INT_MIN to INT_MAX the difference hi - lo is 4294967295,
    // which does not fit an int.
    const Case cases[] = {{0, 1},
                          {-3, 3},
                          {5, 5},
                          {7, 3},
                          {INT_MIN, INT_MAX},
                          {INT_MAX - 2, INT_MAX},
                          {INT_MIN, INT_MIN + 2}};
    Random::InitState(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "[" << c.lo << ", " << c.hi << ")");
        // The bounds are kept in 64 bits because highest - lowest below reaches 4294967294 for the
        // full int range.
        int64_t lowest = c.lo;
        // The upper end is excluded: {-3, 3} gives a highest of 2. For {7, 3} highest equals
        // lowest, so each draw must be exactly 7.
        int64_t highest = c.hi > c.lo ? int64_t(c.hi) - 1 : c.lo;
        // Starting each at the opposite extreme lets the first draw replace both.
        int64_t seenMin = INT64_MAX, seenMax = INT64_MIN;
        for (int i = 0; i < 2000; ++i) {
            int64_t v = Random::Range(c.lo, c.hi);
            ASSERT_GE(v, lowest);
            ASSERT_LE(v, highest);
            seenMin = std::min(seenMin, v);
            seenMax = std::max(seenMax, v);
        }
        // Small ranges show both ends; wide ones at least spread over the whole span.
        int64_t slack = highest - lowest < 8 ? 0 : (highest - lowest) / 4;
        // With a span under 8 the slack is 0 and 2000 draws must hit both ends; for {-3, 3} that
        // means seeing -3 and 2. The full int range gets a slack of 1073741823, a quarter of its
        // span, since its exact ends would hardly ever come up.
        EXPECT_LE(seenMin, lowest + slack);
        EXPECT_GE(seenMax, highest - slack);
    }
}

TEST(Random, RealRangeIsClosedAtBothEnds) {
    EXPECT_EQ(Random::Range(2.0f, 2.0f), 2.0f);

    // Between two neighbouring floats every draw rounds to an end; both must come out.
    const float lo = 1.0f, hi = std::nextafter(1.0f, 2.0f);
    // Counting each end separately catches rounding that favours one side, which the bounds check
    // inside the loop would let through.
    int atLo = 0, atHi = 0;
    Random::InitState(11);
    for (int i = 0; i < 200; ++i) {
        float v = Random::Range(lo, hi);
        ASSERT_TRUE(v == lo || v == hi) << v;
        (v == lo ? atLo : atHi)++;
    }
    EXPECT_GT(atLo, 0);
    EXPECT_GT(atHi, 0);

    struct Case {
        float lo, hi;
    };
    // The pair {5.0f, -5.0f} is reversed on purpose. Unlike the int overload, which answers lo for
    // such a range, the float one may give any value between the two, hence the min and max in the
    // checks.
    const Case cases[] = {{-1.0f, 1.0f}, {0.0f, 1e-3f}, {5.0f, -5.0f}, {-1e6f, 1e6f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "[" << c.lo << ", " << c.hi << "]");
        for (int i = 0; i < 2000; ++i) {
            float v = Random::Range(c.lo, c.hi);
            ASSERT_GE(v, std::min(c.lo, c.hi));
            ASSERT_LE(v, std::max(c.lo, c.hi));
        }
    }
    // Value() shares the closed range: exactly 1.0f is a legal result, so callers that scale it to
    // an index must clamp.
    for (int i = 0; i < 2000; ++i) {
        float v = Random::Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
    }
}

TEST(Random, DrawsAreRoughlyUniform) {
    constexpr int kDraws = 40000;
    int ints[4] = {}, reals[4] = {};
    Random::InitState(2024);
    for (int i = 0; i < kDraws; ++i) {
        ints[Random::Range(0, 4)]++;
        // A draw of exactly 1.0f would give int(4.0f) = 4, one past the array, so it is counted in
        // the last bucket.
        reals[std::min(3, int(Random::Value() * 4))]++;
    }
    // Each bucket expects 10000 with a standard deviation near 87.
    for (int b = 0; b < 4; ++b) {
        // The allowance of 500 is more than five standard deviations. As the seed is fixed, the
        // counts are the same on each run and the test does not fail by chance.
        EXPECT_NEAR(ints[b], kDraws / 4, 500) << "int bucket " << b;
        EXPECT_NEAR(reals[b], kDraws / 4, 500) << "real bucket " << b;
    }
}

// [SECTION] Number text

// Saved files and logs hold floats as their shortest exact text: a float keeps its own short
// form, and a float widened to a double shows the double it became.
TEST(Str, FloatsAreWrittenInTheShortestTextThatReadsBackExactly) {
    struct Case {
        std::string text;
        const char* expected;
    };
    // The rows also pin the form of the text: a whole number has no ".0", negative zero keeps its
    // sign, and an exponent has a sign and at least two digits. The last row joins several
    // arguments without adding separators.
    const Case cases[] = {
        {Str(5.5f), "5.5"},
        {Str(0.1f), "0.1"},
        {Str(0.1), "0.1"},
        {Str(static_cast<double>(0.1f)), "0.10000000149011612"},
        {Str(100.0f), "100"},
        {Str(-0.0f), "-0"},
        {Str(1e20), "1e+20"},
        {Str(1e-7f), "1e-07"},
        {Str(3.4028235e38f), "3.4028235e+38"},
        {Str("map ", 3, " of ", 5.5f), "map 3 of 5.5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, c.expected);
}

// The replacement for a standard library without floating-point to_chars writes the same text.
TEST(Str, PortableFloatTextMatchesTheShortestForm) {
    // The value is held as a double for both types; asFloat narrows it and picks the overload.
    // That is why 0.1 can stand in the table twice and go through different code.
    struct Case {
        double value;
        bool asFloat;
        const char* expected;
    };
    // The shorter of plain and exponent form wins, and a tie goes to plain. 123e5 takes 8
    // characters either way, "12300000" or "1.23e+07", so it stays plain; 1.5e-5 is 7 characters
    // as "1.5e-05" against 8 as "0.000015", so it gets the exponent.
    const Case cases[] = {
        {5.5, true, "5.5"},
        {0.1, true, "0.1"},
        {0.1, false, "0.1"},
        {static_cast<double>(0.1f), false, "0.10000000149011612"},
        {100.0, true, "100"},
        {123456789.0, false, "123456789"},
        {1e15, false, "1e+15"},
        {123e5, true, "12300000"},
        {-0.0, true, "-0"},
        {1e20, false, "1e+20"},
        {1e-7, true, "1e-07"},
        {0.001, false, "0.001"},
        {0.0001234, false, "0.0001234"},
        {1.5e-5, false, "1.5e-05"},
        {3.4028235e38, true, "3.4028235e+38"},
        {1e300, false, "1e+300"},
        {5e-324, false, "5e-324"},
        {-2.25, false, "-2.25"},
        {INFINITY, true, "inf"},
        {-INFINITY, false, "-inf"},
        {NAN, false, "nan"},
    };
    for (const Case& c : cases) {
        std::string text;
        if (c.asFloat)
            AppendFloatPortable(text, static_cast<float>(c.value));
        else
            AppendFloatPortable(text, c.value);
        // Comparing text rather than numbers lets the table hold nan, which never equals itself,
        // and tell -0 from 0.
        EXPECT_EQ(text, c.expected) << (c.asFloat ? "float " : "double ") << c.value;
    }
    // Numbers of every size: the same text as the library's where it has to_chars, and text
    // that reads back exactly everywhere.
    std::mt19937_64 bits(7);
    for (int i = 0; i < 20000; ++i) {
        // Random bit patterns, unlike random values from a range, reach all exponents, including
        // very small and very large numbers. The seed is fixed and the engine's output is set by
        // the standard, so a failure repeats.
        const uint64_t pattern = bits();
        const auto narrow = static_cast<uint32_t>(pattern >> 32);
        double d;
        float f;
        // Copying the bytes reads the bits as a floating-point number without breaking the
        // aliasing rules, which a pointer cast would do.
        std::memcpy(&d, &pattern, sizeof d);
        std::memcpy(&f, &narrow, sizeof f);
        // Infinities and NaNs are left out, as NaN would fail the equality checks below. If either
        // number is not finite the round drops both, so somewhat fewer than 20000 pairs are
        // compared.
        if (!std::isfinite(d) || !std::isfinite(f)) continue;
        std::string dText, fText;
        AppendFloatPortable(dText, d);
        AppendFloatPortable(fText, f);
        EXPECT_EQ(std::strtod(dText.c_str(), nullptr), d) << dText;
        EXPECT_EQ(std::strtof(fText.c_str(), nullptr), f) << fText;
        std::string dLibrary, fLibrary;
        AppendFloat(dLibrary, d);
        AppendFloat(fLibrary, f);
        EXPECT_EQ(dText, dLibrary);
        EXPECT_EQ(fText, fLibrary);
    }
}

// [SECTION] DateTime

TEST(DateTime, TicksCountFromYearOne) {
    EXPECT_EQ(DateTime::FromParts(1, 1, 1).ticks, 0);
    EXPECT_EQ(DateTime::FromParts(1, 1, 2).ticks, DateTime::kTicksPerDay);
    EXPECT_EQ(DateTime::FromParts(1970, 1, 1).ticks, 621355968000000000);
    EXPECT_EQ(DateTime::FromParts(2025, 12, 31, 16).ticks, 639027936000000000);
    // This date lies 363 days and 8 hours after the one above, which is 31392000 seconds. The tick
    // counts differ by 313920000000000, so one second is 10000000 ticks.
    EXPECT_EQ(DateTime::FromParts(2026, 12, 30).ticks, 639341856000000000);
}

TEST(DateTime, PartsRoundTrip) {
    struct Case {
        int year, month, day, hour, minute, second;
        int dayOfWeek;
        const char* text;
    };
    // The seventh number is the expected weekday, where Monday is 1 and Thursday is 4. The dates
    // include the first day that can be counted, the day after a February without a 29th in 1900,
    // two leap days and the last second of year 9999.
    const Case cases[] = {
        {1, 1, 1, 0, 0, 0, 1, "0001-01-01 00:00:00"},
        {1900, 3, 1, 0, 0, 0, 4, "1900-03-01 00:00:00"},
        {1970, 1, 1, 0, 0, 1, 4, "1970-01-01 00:00:01"},
        {1999, 12, 31, 23, 59, 59, 5, "1999-12-31 23:59:59"},
        {2000, 2, 29, 12, 0, 0, 2, "2000-02-29 12:00:00"},
        {2024, 2, 29, 23, 59, 59, 4, "2024-02-29 23:59:59"},
        {2026, 12, 30, 14, 5, 9, 3, "2026-12-30 14:05:09"},
        {9999, 12, 31, 23, 59, 59, 5, "9999-12-31 23:59:59"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        DateTime t = DateTime::FromParts(c.year, c.month, c.day, c.hour, c.minute, c.second);
        EXPECT_EQ(t.Year(), c.year);
        EXPECT_EQ(t.Month(), c.month);
        EXPECT_EQ(t.Day(), c.day);
        EXPECT_EQ(t.Hour(), c.hour);
        EXPECT_EQ(t.Minute(), c.minute);
        EXPECT_EQ(t.Second(), c.second);
        EXPECT_EQ(t.DayOfWeek(), c.dayOfWeek);
        EXPECT_EQ(t.ToString(), c.text);
        // Date() must drop the time of day and keep the day, even one second before midnight.
        EXPECT_EQ(t.Date(), DateTime::FromParts(c.year, c.month, c.day));
    }
}

// FromParts accepts fields outside their usual range and carries the excess into the larger ones.
// A second of -1 on 2024-01-01 borrows through minute, hour, day, month and year and gives
// 2023-12-31 23:59:59; day 0 is the last day of the month before.
TEST(DateTime, FieldsOutOfRangeRollOver) {
    struct Case {
        int year, month, day, hour, minute, second;
        const char* expected;
    };
    const Case cases[] = {
        {2023, 2, 29, 0, 0, 0, "2023-03-01 00:00:00"},  // not a leap year
        {1900, 2, 29, 0, 0, 0, "1900-03-01 00:00:00"},  // centuries are not leap years
        {2000, 2, 30, 0, 0, 0, "2000-03-01 00:00:00"},  // but every 400th is
        {2024, 13, 1, 0, 0, 0, "2025-01-01 00:00:00"},
        {2024, 0, 1, 0, 0, 0, "2023-12-01 00:00:00"},
        {2024, 3, 0, 0, 0, 0, "2024-02-29 00:00:00"},
        {2024, 1, 1, 25, 0, 0, "2024-01-02 01:00:00"},
        {2024, 1, 1, 0, 0, -1, "2023-12-31 23:59:59"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(
            DateTime::FromParts(c.year, c.month, c.day, c.hour, c.minute, c.second).ToString(),
            c.expected);
    }
}

TEST(DateTime, AddDaysCrossesMonthsAndYears) {
    struct Case {
        int year, month, day, add;
        const char* expected;
    };
    const Case cases[] = {
        {2024, 2, 28, 1, "2024-02-29 00:00:00"}, {2024, 2, 28, 2, "2024-03-01 00:00:00"},
        {2023, 2, 28, 1, "2023-03-01 00:00:00"}, {2023, 12, 31, 1, "2024-01-01 00:00:00"},
        {2025, 1, 1, -1, "2024-12-31 00:00:00"}, {2024, 1, 31, 366, "2025-01-31 00:00:00"},
        {2000, 3, 1, -1, "2000-02-29 00:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        DateTime t = DateTime::FromParts(c.year, c.month, c.day).AddDays(c.add);
        EXPECT_EQ(t.ToString(), c.expected);
        // The day numbers check the distance apart from the calendar text. From 2024-01-31 to
        // 2025-01-31 it is 366, because 29 February 2024 lies between.
        EXPECT_EQ(t.DayNumber() - DateTime::FromParts(c.year, c.month, c.day).DayNumber(), c.add);
    }
}

TEST(DateTime, SecondsArithmetic) {
    DateTime t = DateTime::FromParts(2024, 12, 31, 23, 59, 30);
    DateTime later = t.AddSeconds(45.5);
    // The exact result is half a second past 00:00:15. The text shows whole seconds only, while
    // SecondsSince below still sees the fraction.
    EXPECT_EQ(later.ToString(), "2025-01-01 00:00:15");
    EXPECT_DOUBLE_EQ(later.SecondsSince(t), 45.5);
    EXPECT_DOUBLE_EQ(t.SecondsSince(later), -45.5);
    EXPECT_DOUBLE_EQ(t.AddSeconds(-0.25).SecondsSince(t), -0.25);
    EXPECT_EQ(later.Date(), DateTime::FromParts(2025, 1, 1));
    EXPECT_LT(t, later);
}

// [SECTION] WallClock

TEST(WallClock, FakeClocksNestAndRestore) {
    const DateTime start = DateTime::FromParts(1990, 5, 6, 7, 8, 9);
    {
        FakeWallClock outer(start);
        EXPECT_EQ(WallClock::Now(), start);
        // 61 seconds carry into the minute: 07:08:09 becomes 07:09:10. The fake clock moves only
        // when told to, so the test can compare exact times.
        outer.Advance(61);
        EXPECT_EQ(WallClock::Now().ToString(), "1990-05-06 07:09:10");
        {
            FakeWallClock inner(DateTime::FromParts(2001, 1, 1));
            EXPECT_EQ(WallClock::Now().Year(), 2001);
        }
        // Once the inner clock is destroyed the outer one is current again, with its advanced time
        // and not the start it was built with.
        EXPECT_EQ(WallClock::Now(), outer.Now());
        outer.Set(DateTime::FromParts(1991, 1, 1));
        EXPECT_EQ(WallClock::Now().Year(), 1991);
    }
    // With both fakes gone the system clock answers again; the fakes were set to 1991 and 2001 at
    // the latest, so a leftover one would fail here.
    EXPECT_GE(WallClock::Now().Year(), 2024);
}

TEST(WallClock, SystemClockReadsLocalTime) {
    // A zone five hours east of UTC makes a mix-up of UTC and local time show.
    const char* oldTz = std::getenv("TZ");
    // The value is copied because the setenv below may invalidate the pointer getenv returned. An
    // unset variable is kept apart from a set one, so that it can be unset again.
    std::optional<std::string> saved = oldTz ? std::optional<std::string>(oldTz) : std::nullopt;
    // POSIX writes the offset as what is added to local time to reach UTC, so "XYZ-5" is five
    // hours ahead of UTC.
    setenv("TZ", "XYZ-5", 1);
    tzset();
    const int64_t unixSeconds = int64_t(std::time(nullptr));
    DateTime now = WallClock::Now();
    // The zone is restored before any check, so a failure cannot leave later tests in the wrong
    // one.
    if (saved)
        setenv("TZ", saved->c_str(), 1);
    else
        unsetenv("TZ");
    tzset();

    // The constant is the tick count of 1970-01-01, as tested above. Adding the Unix seconds and
    // 18000 seconds of offset gives local time in ticks.
    DateTime expected{621355968000000000 + (unixSeconds + 5 * 3600) * DateTime::kTicksPerSecond};
    // time() drops the fraction of a second and the clock is read a little later, so the two may
    // differ slightly; a zone mistake would be off by hours.
    EXPECT_NEAR(now.SecondsSince(expected), 0.0, 2.0) << now.ToString();
}

// [SECTION] Log

TEST(Log, CapturesSeeLinesLoggedWhileTheyLive) {
    LogCapture outer;
    Log("before inner");
    {
        LogCapture inner;
        LogWarning("careful ", 3);
        LogError("broken ", std::string("file.json"));
        EXPECT_FALSE(inner.Contains("before inner"));
        EXPECT_TRUE(inner.Contains(LogLevel::Warning, "careful 3"));
        // Level and text must match on the same line: an error was logged and "careful" was
        // logged, but not together.
        EXPECT_FALSE(inner.Contains(LogLevel::Error, "careful"));
        std::vector<LogLine> lines = inner.Lines();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[1].level, LogLevel::Error);
        EXPECT_EQ(lines[1].text, "broken file.json");
    }
    Log("after inner");
    // An inner capture does not take lines away from the outer one, which has the two logged
    // inside as well as those before and after.
    EXPECT_EQ(outer.Lines().size(), 4u);
    EXPECT_EQ(outer.Count("inner"), 2);
    EXPECT_TRUE(outer.Contains(LogLevel::Info, "after inner"));
    outer.Clear();
    EXPECT_TRUE(outer.Lines().empty());
}

TEST(Log, CaptureTakesLinesFromManyThreads) {
    LogCapture capture;
    // Only the console is silenced, to keep 2000 lines out of the test output; captures still
    // receive them.
    SetLogToStderr(false);
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([] {
            for (int i = 0; i < 500; ++i)
                Log("worker line ", i);
        });
    // All workers must have finished before counting. Four threads of 500 lines make 2000, so a
    // line lost to a race shows in the count.
    for (std::thread& worker : workers)
        worker.join();
    SetLogToStderr(true);
    EXPECT_EQ(capture.Count("worker line"), 2000);
}

TEST(Log, FileGetsEveryLineWithItsLevel) {
    // mkdtemp writes the directory's name over the Xs, so this has to be a writable array and not
    // a pointer to a literal.
    char pattern[] = "/tmp/catwalk-log-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    const std::string path = dir + "/log.txt";

    SetLogFile(path);
    Log("plain");
    LogWarning("warn");
    LogError("err");
    // This detaches the file, so the next line logged must be absent from the text read below.
    SetLogFile("");
    Log("after close");

    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "plain\n[warning] warn\n[error] err\n");

    // An unopenable file leaves logging working.
    SetLogFile(dir + "/missing/log.txt");
    LogCapture capture;
    Log("still logging");
    EXPECT_TRUE(capture.Contains("still logging"));
    SetLogFile("");
    std::filesystem::remove_all(dir);
}

TEST(Log, EachRunStartsAfreshAndKeepsTheTwoPreviousRunsLogs) {
    char pattern[] = "/tmp/catwalk-log-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string path = std::string(pattern) + "/log.txt";
    auto read = [](const std::string& file) {
        std::ifstream in(file);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    // Each SetLogFile(path) moves the earlier logs along: log.txt becomes .1 and .1 becomes .2. On
    // the fourth run "first run" falls off the end.
    for (const char* run : {"first run", "second run", "third run", "fourth run"}) {
        SetLogFile(path);
        Log(run);
        SetLogFile("");
    }
    EXPECT_EQ(read(path), "fourth run\n");
    EXPECT_EQ(read(path + ".1"), "third run\n");
    EXPECT_EQ(read(path + ".2"), "second run\n");
    EXPECT_FALSE(std::filesystem::exists(path + ".3"));
    std::filesystem::remove_all(pattern);
}

TEST(Log, TheConsoleCanShowOnlyWarningsAndErrorsWhileTheFileKeepsEveryLine) {
    char pattern[] = "/tmp/catwalk-log-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    auto read = [](const std::string& path) {
        std::ifstream in(path);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    // The console is stderr, sent to a file for the length of the test.
    std::fflush(stderr);
    // Keeps a second descriptor for the real stderr, without which it could not be put back at the
    // end.
    const int console = dup(2);
    const int into = open((dir + "/console.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(into, 0);
    dup2(into, 2);
    // Descriptor 2 now refers to the file by itself, so the extra one can go.
    close(into);

    ASSERT_TRUE(SetLogFile(dir + "/log.txt"));
    // The level is a lower bound for the console alone: errors pass as well as warnings, and the
    // file still gets the Info line.
    SetConsoleLevel(LogLevel::Warning);
    Log("a probe of the network");
    LogWarning("warn");
    LogError("err");
    SetConsoleLevel(LogLevel::Info);
    Log("shown again");
    SetLogFile("");

    std::fflush(stderr);
    // stderr is restored before the checks, so that their failure messages reach the real console
    // and not the file.
    dup2(console, 2);
    close(console);
    EXPECT_EQ(read(dir + "/console.txt"), "[warning] warn\n[error] err\nshown again\n");
    EXPECT_EQ(read(dir + "/log.txt"),
              "a probe of the network\n[warning] warn\n[error] err\nshown again\n");
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace engine
