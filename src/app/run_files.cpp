#include "app/run_files.h"

#include <string>

#include "app/build_info.h"
#include "engine/core/log.h"
#include "engine/core/str.h"
#include "engine/platform/crash_report.h"
#include "engine/platform/platform.h"

namespace app {

namespace {

constexpr const char* kLogFile = "log.txt";

// Before the log had a folder of its own it was written beside the profile, with one earlier
// run's log as "log.txt.1". A name already taken in the state directory keeps the old file
// where it is (MoveFileOver overwrites nothing).
void MoveOldLogs() {
    const std::string& data = engine::DataDirectory();
    if (engine::StateDirectory() == data) return;
    for (std::string name : {std::string(kLogFile), engine::Str(kLogFile, ".1")}) {
        std::string old = engine::Str(data, "/", name);
        if (engine::FileExists(old)) engine::MoveFileOver(old, engine::StatePath(name));
    }
}

}  // namespace

void OpenRunFiles() {
    MoveOldLogs();
    std::string log = engine::StatePath(kLogFile);
    if (engine::SetLogFile(log)) engine::SetConsoleLevel(engine::LogLevel::Warning);
    std::string report = engine::StatePath(engine::kCrashReportFile);
    std::string previous = engine::TakeCrashReport(report);
    if (!previous.empty())
        engine::LogWarning("The last run of the game crashed; its report is ", previous);
    engine::InstallCrashReporter(
        report,
        engine::Str("Catwalk Crown crash report\n", VersionLine(), "\n", BuildSettingsLine(),
                    "\nprofile: ", engine::DataPath("userData.json"), "\nlog: ", log, "\n\n"));
}

}  // namespace app
