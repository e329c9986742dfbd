// The files a run keeps besides the player's: its log and, should it crash, a crash report,
// both in the state directory (engine::StateDirectory).
#pragma once

namespace app {

// Opens this run's log, the console then showing only warnings and errors (every line goes to
// the file; a log that cannot be opened leaves them all on the console). The logs an older
// game kept in the data directory move to the state directory first, once. A report that a
// crashed run left is kept aside and told about, on the console and in the log; then the crash
// reporter is armed with this build's version and settings and where the profile and the log
// are. Call it holding the data directory's lock (engine::DataLock).
void OpenRunFiles();

}  // namespace app
