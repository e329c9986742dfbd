// A crash leaves a report. Once InstallCrashReporter has run, a fatal signal (SIGSEGV, SIGBUS,
// SIGILL, SIGFPE, SIGABRT: a failed CATWALK_ASSERT aborts) writes the report's header, the
// signal and the log's last lines (engine::WriteLogTail) into the report file, then ends the
// process as the signal would have (its exit status, a core dump where those are on). The
// handler only opens, writes and closes what was prepared beforehand, so it is
// async-signal-safe; it runs on a stack of its own, so a stack overflow is reported too.
// The next start takes the report (TakeCrashReport) and tells the player where it is.
#pragma once

#include <string>

namespace engine {

// The report's name in the state directory (StatePath).
inline constexpr const char* kCrashReportFile = "crash.txt";

// Arms the handler for this process: a crash writes `header` (the version, the build, where
// the profile is: whatever helps the one reading it), then the signal and the log's tail, to
// `path`, replacing an earlier report there. Call it again to change either; it applies to the
// whole process.
void InstallCrashReporter(const std::string& path, const std::string& header);

// The report a crashed run left at `path`, moved on so that it is told once: it becomes
// "<path>.1" (the ones before it "<path>.2" and "<path>.3"), and that name is returned. ""
// when there is no report at `path`.
std::string TakeCrashReport(const std::string& path);

}  // namespace engine
