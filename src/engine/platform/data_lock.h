// One running game per data directory. The game that holds the directory's lock is the only
// writer of its files, which also makes it safe to clear away what killed writes left there.
//
// The lock is an exclusive flock() on "catwalk-crown.lock" inside the data directory. The
// kernel drops it when its holder exits, even on a crash or SIGKILL, so a lock is never stale
// and the file itself stays in place between runs (removing it would let two games lock two
// different files of one name). In a browser page, where flock() always succeeds, the page's
// lock on the profile (Web Locks, taken by web/shell.html before the game starts) decides.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// The lock file's name inside the data directory.
inline constexpr std::string_view kDataLockFileName = "catwalk-crown.lock";

enum class DataLockStatus {
    Held,   // this DataLock holds the directory now
    InUse,  // another holder (another game, another process) has it
    Error,  // the lock file cannot be created or locked: the directory cannot be used
};

struct DataLockResult {
    DataLockStatus status = DataLockStatus::Error;
    std::string message;  // empty when held; otherwise one line naming the lock file
};

// The lock on one data directory, held from a successful TryLock until Release or destruction.
// A second DataLock on the same directory, in this process or another, gets InUse. The file is
// opened close-on-exec, so programs the game starts never inherit it.
class DataLock {
  public:
    DataLock() = default;
    ~DataLock() { Release(); }
    DataLock(const DataLock&) = delete;
    DataLock& operator=(const DataLock&) = delete;

    // Creates the lock file in `dir` (readable by the user only) when missing and locks it
    // without waiting. `dir` must exist. Calling it while holding a lock is a programmer error.
    DataLockResult TryLock(const std::string& dir);
    bool IsHeld() const { return fd_ >= 0; }
    void Release();

  private:
    int fd_ = -1;
};

// Removes the temporary files of interrupted WriteFileAtomic calls from `dir` itself (no
// sub-folders): regular files named "<name>.tmp-" plus six letters or digits. Symbolic links,
// folders and every other name are left alone. Logs one line per file: an info line when it
// is older than "<name>" (a write abandoned before a later one completed), a warning when it
// is newer or "<name>" is missing (the last write of "<name>" never completed). Returns how
// many were removed. Call it only while holding `dir`'s DataLock: a running game's write in
// progress looks exactly the same.
int RemoveStaleTempFiles(const std::string& dir);

}  // namespace engine
