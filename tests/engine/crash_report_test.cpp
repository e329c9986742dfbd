/*
 * Checks that a process killed by a signal leaves a report, and that the next start picks it up
 * once. The crashing code runs in a child, so its handlers and log settings never touch the test
 * process; the report file is what carries the result back. The last test leaves signals out and
 * writes the report itself to follow how old reports are moved along.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/core/log.h"
#include "engine/platform/crash_report.h"
#include "engine/platform/platform.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class CrashReportTest : public testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/catwalk-crash-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        report = dir + "/crash.txt";
    }
    void TearDown() override { fs::remove_all(dir); }

    // The fallback text makes a crash that wrote nothing show up as a readable mismatch.
    std::string Report() const { return ReadFile(report).value_or("(no report)"); }

    std::string dir, report;
};

// Being volatile, it must be read on each call, so the compiler cannot assume that the recursion
// has no end.
volatile bool keepRecursing = true;

// Grows the stack until it overflows.
int Recurse(int depth) {
    // Each call uses at least 4096 bytes of stack, and volatile keeps the buffer from being
    // optimized away.
    volatile char frame[4096];
    frame[0] = char(depth);
    if (!keepRecursing) return 0;
    // The addition after the call keeps it from being a tail call, which could be turned into a
    // loop that never fills the stack.
    return Recurse(depth + 1) + frame[0];
}

// The crashes run in a forked child process (a death test); the report is read back here.
TEST_F(CrashReportTest, AFatalSignalWritesTheHeaderTheSignalAndTheLogsLastLines) {
    struct Case {
        const char* what;
        int signal;
        const char* name;
        void (*crash)();
    };
    const Case cases[] = {
        {"a raised SIGSEGV", SIGSEGV, "SIGSEGV", [] { raise(SIGSEGV); }},
        {"abort, as a failed assert", SIGABRT, "SIGABRT", [] { abort(); }},
        {"a stack overflow", SIGSEGV, "SIGSEGV", [] { Recurse(0); }},
        {"a bus error", SIGBUS, "SIGBUS", [] { raise(SIGBUS); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, a case that wrote no report would pass on the one left by the case before
        // it.
        fs::remove(report);
        EXPECT_EXIT(
            {
                SetLogToStderr(false);
                InstallCrashReporter(report, "Catwalk Crown crash report\nversion: test\n");
                Log("the line before the last");
                LogWarning("the last line");
                c.crash();
            },
            testing::KilledBySignal(c.signal), "");
        // A search limited to position 0 asks whether the text starts with the header, followed
        // directly by the signal.
        std::string text = Report();
        EXPECT_EQ(text.rfind("Catwalk Crown crash report\nversion: test\nsignal: ", 0), 0u) << text;
        EXPECT_NE(text.find(c.name), std::string::npos) << text;
        EXPECT_NE(text.find("the line before the last\n[warning] the last line\n"),
                  std::string::npos)
            << text;
    }
}

TEST_F(CrashReportTest, TheReportHoldsTheLogsNewestLinesFromALineStart) {
    EXPECT_EXIT(
        {
            SetLogToStderr(false);
            InstallCrashReporter(report, "header\n");
            // Far more than the tail keeps: its oldest lines are gone, and it starts whole.
            for (int i = 0; i < 2000; ++i)
                Log("line number ", i, " of the run");
            raise(SIGSEGV);
        },
        testing::KilledBySignal(SIGSEGV), "");
    std::string text = Report();
    // 22 is the length of the heading including its newline, so the tail begins at the first log
    // line.
    std::string tail = text.substr(text.find("the log's last lines:\n") + 22);
    EXPECT_LE(tail.size(), kLogTailBytes);
    // Starting at a whole line costs less than one line of at most 28 bytes, so a nearly full tail
    // is expected; 40 leaves some room.
    EXPECT_GT(tail.size(), kLogTailBytes - 40);
    EXPECT_EQ(tail.rfind("line number ", 0), 0u) << tail.substr(0, 40);
    EXPECT_EQ(tail.substr(tail.size() - 28), "line number 1999 of the run\n");
    EXPECT_EQ(tail.find("line number 0 of"), std::string::npos);
}

TEST_F(CrashReportTest, TheNextStartTakesTheReportOnceAndKeepsTheLastThree) {
    EXPECT_EQ(TakeCrashReport(report), "");
    for (const char* crash : {"first", "second", "third", "fourth"}) {
        ASSERT_TRUE(WriteFileAtomic(report, crash));
        // Taking moves the report to .1 and returns that new path. After four rounds "fourth" is
        // in .1, "third" in .2 and "second" in .3, while "first" is gone.
        EXPECT_EQ(TakeCrashReport(report), report + ".1");
        EXPECT_FALSE(PathExists(report));
        EXPECT_EQ(TakeCrashReport(report), "") << "told twice";
    }
    EXPECT_EQ(ReadFile(report + ".1"), "fourth");
    EXPECT_EQ(ReadFile(report + ".2"), "third");
    EXPECT_EQ(ReadFile(report + ".3"), "second");
    EXPECT_FALSE(PathExists(report + ".4"));
}

}  // namespace
}  // namespace engine
