// Files and folders of the running game: the per-user data directory and durable writes.
// Every file the game writes goes through WriteFileAtomic, so a crash leaves either the old
// or the new file, never a torn one.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The per-user data directory, the profile, settings and preferences: $XDG_DATA_HOME/catwalk-crown,
// else ~/.local/share/catwalk-crown. SetDataDirectory overrides it (the app's --data-dir, the
// test harness), and so does the environment variable CATWALK_CROWN_HOME (kHomeVariable) for a
// player with several profiles; an empty one goes back to the default. The directory and its
// parents are created on first use (a failure is logged). Always ends without a slash. Set it
// before other threads start using it.
const std::string& DataDirectory();
void SetDataDirectory(std::string dir);
// DataDirectory() + "/" + name.
std::string DataPath(std::string_view name);

// The environment variable that moves every file of the game into one folder, as --data-dir.
inline constexpr const char* kHomeVariable = "CATWALK_CROWN_HOME";

// The per-user state directory, the log and crash reports: $XDG_STATE_HOME/catwalk-crown, else
// ~/.local/state/catwalk-crown. A data directory chosen by SetDataDirectory or kHomeVariable is
// the state directory too, so that one folder holds all of a run's files. Created on first use.
const std::string& StateDirectory();
// StateDirectory() + "/" + name.
std::string StatePath(std::string_view name);

// Moves the file `from` to `to`, which must not exist: one rename on the same file system;
// across file systems a copy written and synced under a temporary name, renamed into place, and
// only then the original removed, so that at every moment one of the names holds the whole
// file. Nothing is overwritten: when `to` exists `from` stays. True when the file is at `to`
// (false, logged, when it stays at `from`).
bool MoveFileOver(const std::string& from, const std::string& to);

// Reads are bounded: anything bigger is not a file the game wrote or ships.
inline constexpr size_t kMaxReadBytes = size_t(256) << 20;

// Whole-file read of a regular file (a symbolic link to one counts) of at most `maxBytes`;
// nullopt when the file is missing, unreadable, not a regular file (a folder, a FIFO, a
// device: never opened for reading, so a FIFO cannot block the game) or larger. `error`, when
// given, then says why in a few words ("is a folder, not a file", "is larger than 4 MB").
std::optional<std::string> ReadFile(const std::string& path, size_t maxBytes = kMaxReadBytes,
                                    std::string* error = nullptr);
// True for a regular file (a symbolic link to one counts).
bool FileExists(const std::string& path);
// True when something (a file, folder, link, FIFO, ...) has this name; links are not followed.
bool PathExists(const std::string& path);

// Writes `bytes` to a temporary file beside `path`, flushes and fsyncs it, renames it over
// `path` and fsyncs the directory. Returns false (and logs one line) on any failure, leaving
// the old file untouched. The new file is readable by the user only. A folder that cannot be
// synced after the rename is only warned about: the new content is in place by then. The
// rename replaces whatever stands under the name, a link included, and never writes through it.
bool WriteFileAtomic(const std::string& path, std::string_view bytes);

// WriteFileAtomic for a file saved again and again (the profile and its backup): a failure is
// logged once per file and cause, then only counted, since on a full disk every save fails the
// same way and a line for each would take the space the saves need. The count is logged when
// the file's writes work again or fail another way, and by LogRepeatedWriteFailures. AppendFile
// counts its failures the same way.
bool WriteFileAtomicCounted(const std::string& path, std::string_view bytes);
// Logs the counts of failures still going on (at exit).
void LogRepeatedWriteFailures();

// Keeps an unreadable file aside instead of overwriting it: renames `path` to
// "<path>.corrupt-<n>" with the first free n and returns the new name ("" on failure).
std::string KeepAside(const std::string& path);
// "<path>.<label>-<n>" with the first n from 1 that names nothing (a link counts as something).
std::string FreeSiblingName(const std::string& path, std::string_view label);

// Keeps the last `keep` generations of a file that grows: "<path>.1" (the newest) to
// "<path>.<keep>"; the oldest is dropped and `path` itself is gone afterwards. Renames only,
// so nothing is followed or copied; a generation that is missing is skipped.
void RotateFile(const std::string& path, int keep);

// How many runs' logs are kept: this run's and the two before it.
inline constexpr int kLogsKept = 3;
// The log's file (engine/core/log.h) at `path` for a new run: the previous runs' logs, when
// they are regular files, are kept as "<path>.1" and "<path>.2", and the new file opens empty
// without following a link (as AppendFile::OpenNoFollow). Null when it cannot be opened; `notes`
// gets a line for anything kept aside, for the log to write once the file is open.
std::FILE* StartLogFile(const std::string& path, std::vector<std::string>& notes);

// Failed saves of the player's files (profile, settings, preferences), for the one message
// the player sees: the writers report each failure (they have logged it already), and the game
// takes the first unseen one on the main thread. Thread-safe.
// Records "<file name> <problem>", e.g. "userData.json cannot be written".
void ReportSaveFailure(std::string_view path, std::string_view problem = "cannot be written");
// The first failure reported since the last call, or nullopt.
std::optional<std::string> TakeSaveFailure();
// How many failures were reported in this run, taken or not.
int SaveFailureCount();

// An append-only file for logs and event streams: bytes go to its end, Sync makes them durable.
// Every failure logs one line naming the file (once per cause, as above).
class AppendFile {
  public:
    AppendFile() = default;
    ~AppendFile() { Close(); }
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    // Opens `path` for appending, creating it (readable by the user only) when missing.
    bool Open(const std::string& path);
    // Open for the game's own files in the data directory: a link is never followed. A
    // symbolic link, FIFO or device under the name is kept aside (KeepAside, one warning) and a
    // new file made in its place, so that no write lands outside the folder; a folder under
    // the name fails the open.
    bool OpenNoFollow(const std::string& path);
    bool IsOpen() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }
    // Bytes in the file: its size when opened plus everything appended since.
    uint64_t size() const { return size_; }
    bool Append(std::string_view bytes);
    bool Sync();
    void Close();

  private:
    bool Opened(const std::string& path, int fd);

    int fd_ = -1;
    std::string path_;
    uint64_t size_ = 0;
};

// [SECTION] Stop signals

// SIGTERM and SIGINT ask a run to stop the way a closed window does. Once CatchStopSignals has
// run, either one only records itself; the app's frames read StopSignal and quit, which delivers
// OnApplicationQuit and its saves. A second signal ends the process at once, for a run that no
// longer gets to its next frame.
void CatchStopSignals();
// The signal that asked this run to stop, or 0.
int StopSignal();

namespace detail {
// Test hook: when set, WriteFileAtomic stops just before its rename, as a crash would: the
// synced temporary file stays behind, the target keeps its old content, the call returns false.
void SetAtomicWriteFailBeforeRename(bool fail);
}  // namespace detail

}  // namespace engine
