#include "engine/platform/platform.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>
#include <system_error>
#include <utility>

#include "engine/core/log.h"

namespace engine {

namespace {

constexpr const char* kAppFolder = "catwalk-crown";

std::mutex dataDirMutex;
std::string dataDir;         // empty: the per-user default
bool dataDirReady = false;   // resolved and created
bool dataDirChosen = false;  // set by SetDataDirectory or kHomeVariable
std::string stateDir;
bool stateDirReady = false;

std::atomic<bool> failBeforeRename{false};

std::string ErrorText(int err) {
    return std::error_code(err, std::generic_category()).message();
}

// [SECTION] Failed writes, once per file and cause

// The last failure logged for a file, and how many of the same cause followed it unlogged.
struct RepeatedFailure {
    std::string cause;
    int more = 0;
};

struct WriteFailures {
    std::mutex mutex;
    std::map<std::string, RepeatedFailure, std::less<>> byFile;

    static WriteFailures& Get() {
        // Never destroyed: the saves that run as statics are torn down still report here.
        static WriteFailures* failures = new WriteFailures;
        return *failures;
    }
};

std::string RepeatLine(const std::string& file, const RepeatedFailure& failure) {
    return Str(failure.more, " more writes of ", file, " failed: ", failure.cause);
}

void LogAt(LogLevel level, const std::string& line) {
    if (level == LogLevel::Warning) {
        LogWarning(line);
    } else {
        LogError(line);
    }
}

// A write of `file` failed for `cause`: `line` (which names both) is logged; when `counted`,
// only unless the last failure logged for the file had the same cause, else it is counted.
void WriteFailed(const std::string& file, const std::string& cause, const std::string& line,
                 bool counted, LogLevel level = LogLevel::Error) {
    if (!counted) {
        LogAt(level, line);
        return;
    }
    std::string repeats;
    {
        WriteFailures& failures = WriteFailures::Get();
        std::lock_guard lock(failures.mutex);
        RepeatedFailure& failure = failures.byFile[file];
        if (failure.cause == cause) {
            ++failure.more;
            return;
        }
        if (failure.more > 0) repeats = RepeatLine(file, failure);
        failure = {cause, 0};
    }
    if (!repeats.empty()) Log(repeats);
    LogAt(level, line);
}

// A write of `file` worked: the failures counted since the last one logged are told.
void WriteWorked(const std::string& file) {
    std::string repeats;
    {
        WriteFailures& failures = WriteFailures::Get();
        std::lock_guard lock(failures.mutex);
        auto it = failures.byFile.find(file);
        if (it == failures.byFile.end()) return;
        if (it->second.more > 0) repeats = RepeatLine(file, it->second);
        failures.byFile.erase(it);
    }
    if (!repeats.empty()) Log(repeats);
}

// The game's folder under the XDG base directory `variable` names, else under ~/`fallback`.
std::string XdgDirectory(const char* variable, const char* fallback) {
    // XDG asks to ignore a relative base directory.
    const char* xdg = std::getenv(variable);
    if (xdg && xdg[0] == '/') return Str(xdg, "/", kAppFolder);
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
        const passwd* user = getpwuid(getuid());
        home = user ? user->pw_dir : nullptr;
    }
    if (!home || home[0] != '/') {
        LogWarning("No home directory; keeping game files in ./", kAppFolder);
        return kAppFolder;
    }
    return Str(home, "/", fallback, "/", kAppFolder);
}

// The folder kHomeVariable names, or "" when it names none.
std::string HomeFromEnvironment() {
    const char* home = std::getenv(kHomeVariable);
    return home && home[0] != '\0' ? std::string(home) : std::string();
}

// mkdir -p. Folders the game creates are private to the user.
bool MakeDirectories(const std::string& dir) {
    for (size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
        std::string prefix = dir.substr(0, slash);
        if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
            LogError("Cannot create the folder ", prefix, ": ", ErrorText(errno));
            return false;
        }
        if (slash == std::string::npos) break;
    }
    struct stat st {};
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        LogError("Cannot use ", dir, " as a folder: it is not one");
        return false;
    }
    return true;
}

std::string ParentDirectory(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

// Makes a rename inside `dir` durable. Some file systems cannot sync a folder; by then the new
// file is already in place, so this only warns.
void SyncDirectory(const std::string& dir, bool counted) {
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || fsync(fd) != 0) {
        std::string cause = ErrorText(errno);
        WriteFailed(dir, cause, Str("Cannot sync the folder ", dir, ": ", cause), counted,
                    LogLevel::Warning);
    } else if (counted) {
        WriteWorked(dir);
    }
    if (fd >= 0) close(fd);
}

// Opens the game's own file `path` for writing (`flags`: O_APPEND or O_TRUNC), creating it
// readable by the user only, without following a link. A symbolic link, FIFO, device or
// socket under the name is kept aside and a new file made in its place, and `note` says so; a
// folder stays where it is and fails the open. The descriptor, or -1 with errno set.
int OpenOwnFile(const std::string& path, int flags, std::string& note) {
    // O_NONBLOCK: a FIFO under the name cannot hold up the open.
    const int mode = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK | flags;
    int fd = open(path.c_str(), mode, 0600);
    struct stat st {};
    if (fd >= 0) {
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) return fd;
        close(fd);
    } else {
        int err = errno;
        if (lstat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) {
            errno = err;
            return -1;
        }
    }
    std::string aside = KeepAside(path);
    if (aside.empty()) {
        errno = EEXIST;
        return -1;
    }
    note = Str(path, " was ", S_ISLNK(st.st_mode) ? "a symbolic link" : "not a regular file",
               ", not a file of the game's own; kept aside as ", aside);
    return open(path.c_str(), mode | O_EXCL, 0600);
}

}  // namespace

const std::string& DataDirectory() {
    std::lock_guard lock(dataDirMutex);
    if (!dataDirReady) {
        if (dataDir.empty()) {
            dataDir = HomeFromEnvironment();
            dataDirChosen = !dataDir.empty();
        }
        if (dataDir.empty()) dataDir = XdgDirectory("XDG_DATA_HOME", ".local/share");
        // A folder that cannot be made is reported here; the writes into it then fail and log.
        MakeDirectories(dataDir);
        dataDirReady = true;
    }
    return dataDir;
}

void SetDataDirectory(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    std::lock_guard lock(dataDirMutex);
    dataDir = std::move(dir);
    dataDirReady = false;
    dataDirChosen = !dataDir.empty();
    stateDirReady = false;
}

std::string DataPath(std::string_view name) {
    return Str(DataDirectory(), "/", name);
}

const std::string& StateDirectory() {
    // Resolves the data directory first: whether it was chosen decides where the state goes.
    const std::string& data = DataDirectory();
    std::lock_guard lock(dataDirMutex);
    if (!stateDirReady) {
#ifdef __EMSCRIPTEN__
        // A page keeps one folder in the browser's storage, the profile's: the log goes there.
        stateDir = data;
#else
        stateDir = dataDirChosen ? data : XdgDirectory("XDG_STATE_HOME", ".local/state");
#endif
        if (stateDir != data) MakeDirectories(stateDir);
        stateDirReady = true;
    }
    return stateDir;
}

std::string StatePath(std::string_view name) {
    return Str(StateDirectory(), "/", name);
}

bool MoveFileOver(const std::string& from, const std::string& to) {
    if (PathExists(to)) {
        LogWarning("Not moving ", from, " to ", to, ": something has that name already");
        return false;
    }
    if (rename(from.c_str(), to.c_str()) == 0) {
        SyncDirectory(ParentDirectory(to), false);
        return true;
    }
    if (errno != EXDEV) {
        LogError("Cannot move ", from, " to ", to, ": ", ErrorText(errno));
        return false;
    }
    // Another file system: the whole copy is in place and durable before the original goes.
    std::string error;
    std::optional<std::string> bytes = ReadFile(from, kMaxReadBytes, &error);
    if (!bytes) {
        LogError("Cannot move ", from, " to ", to, ": ", error);
        return false;
    }
    if (!WriteFileAtomic(to, *bytes)) return false;
    if (unlink(from.c_str()) != 0)
        LogWarning("Moved ", from, " to ", to,
                   " but cannot remove the old copy: ", ErrorText(errno));
    return true;
}

std::optional<std::string> ReadFile(const std::string& path, size_t maxBytes, std::string* error) {
    auto fail = [error](std::string why) -> std::optional<std::string> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    // The type is checked before opening: opening a FIFO for reading would wait for a writer.
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return fail(ErrorText(errno));
    if (S_ISDIR(st.st_mode)) return fail("is a folder, not a file");
    if (!S_ISREG(st.st_mode)) return fail("is not a regular file");
    if (uint64_t(st.st_size) > maxBytes) return fail(Str("is larger than ", maxBytes, " bytes"));
    // O_NONBLOCK as well: the name may have been swapped for a FIFO since the stat.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return fail(ErrorText(errno));
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return fail("is not a regular file");
    }
    std::string text;
    text.reserve(size_t(st.st_size));
    char buf[16384];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int err = errno;
            close(fd);
            return fail(ErrorText(err));
        }
        if (n == 0) break;
        // A file that grows while it is read stops at the bound like one that was too big.
        if (text.size() + size_t(n) > maxBytes) {
            close(fd);
            return fail(Str("is larger than ", maxBytes, " bytes"));
        }
        text.append(buf, size_t(n));
    }
    close(fd);
    return text;
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool PathExists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

namespace {

// WriteFileAtomic, and WriteFileAtomicCounted when `counted`.
bool WriteAtomic(const std::string& path, std::string_view bytes, bool counted) {
    // A unique name per write: two writers of one file never share a temporary, and one left
    // behind by a crash never blocks the next write.
    std::string temp = path + ".tmp-XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    auto failed = [&path, counted](const std::string& cause) {
        WriteFailed(path, cause, Str("Cannot write ", path, ": ", cause), counted);
        return false;
    };
    if (fd < 0) return failed(Str("cannot create a temporary file: ", ErrorText(errno)));
    bool written = WriteAll(fd, bytes) && fsync(fd) == 0;
    int err = errno;
    if (close(fd) != 0 && written) {
        written = false;
        err = errno;
    }
    if (!written) {
        unlink(temp.c_str());
        return failed(ErrorText(err));
    }
    if (failBeforeRename) {
        LogWarning("Stopped writing ", path, " before the rename (test hook); ", temp, " remains");
        return false;
    }
    if (rename(temp.c_str(), path.c_str()) != 0) {
        err = errno;
        unlink(temp.c_str());
        return failed(Str("cannot replace it: ", ErrorText(err)));
    }
    if (counted) WriteWorked(path);
    SyncDirectory(ParentDirectory(path), counted);
#ifdef __EMSCRIPTEN__
    // A page keeps its files in memory: the browser's store (IndexedDB) takes them now, so that
    // a tab closed next loses nothing. The page (web/shell.html) runs one copy at a time.
    EM_ASM({
        if (Module.catwalkPersist) Module.catwalkPersist();
    });
#endif
    return true;
}

}  // namespace

bool WriteFileAtomic(const std::string& path, std::string_view bytes) {
    return WriteAtomic(path, bytes, false);
}

bool WriteFileAtomicCounted(const std::string& path, std::string_view bytes) {
    return WriteAtomic(path, bytes, true);
}

std::string KeepAside(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) {
        LogError("Cannot keep ", path, " aside: ", ErrorText(errno));
        return "";
    }
    std::string aside = FreeSiblingName(path, "corrupt");
    if (rename(path.c_str(), aside.c_str()) != 0) {
        LogError("Cannot keep ", path, " aside as ", aside, ": ", ErrorText(errno));
        return "";
    }
    return aside;
}

void RotateFile(const std::string& path, int keep) {
    // Oldest first, so that each rename replaces only a generation already moved on.
    for (int n = keep; n > 1; --n)
        rename(Str(path, ".", n - 1).c_str(), Str(path, ".", n).c_str());
    if (keep > 0) rename(path.c_str(), (path + ".1").c_str());
}

std::FILE* StartLogFile(const std::string& path, std::vector<std::string>& notes) {
    // Only the game's own log moves on; anything else under the name is kept aside on opening.
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) RotateFile(path, kLogsKept - 1);
    std::string note;
    int fd = OpenOwnFile(path, O_TRUNC, note);
    if (!note.empty()) notes.push_back(std::move(note));
    if (fd < 0) return nullptr;
    std::FILE* file = fdopen(fd, "w");
    if (!file) close(fd);
    return file;
}

void LogRepeatedWriteFailures() {
    std::vector<std::string> lines;
    {
        WriteFailures& failures = WriteFailures::Get();
        std::lock_guard lock(failures.mutex);
        for (auto& [file, failure] : failures.byFile) {
            if (failure.more > 0) lines.push_back(RepeatLine(file, failure));
            failure.more = 0;
        }
    }
    for (const std::string& line : lines)
        Log(line);
}

std::string FreeSiblingName(const std::string& path, std::string_view label) {
    for (int n = 1;; ++n) {
        std::string name = Str(path, ".", label, "-", n);
        if (!PathExists(name)) return name;
    }
}

namespace {
std::mutex saveFailureMutex;
std::optional<std::string> saveFailure;
int saveFailureCount = 0;
}  // namespace

void ReportSaveFailure(std::string_view path, std::string_view problem) {
    size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    std::lock_guard lock(saveFailureMutex);
    ++saveFailureCount;
    if (!saveFailure) saveFailure = Str(name, " ", problem);
}

int SaveFailureCount() {
    std::lock_guard lock(saveFailureMutex);
    return saveFailureCount;
}

std::optional<std::string> TakeSaveFailure() {
    std::lock_guard lock(saveFailureMutex);
    return std::exchange(saveFailure, std::nullopt);
}

bool AppendFile::Open(const std::string& path) {
    Close();
    return Opened(path, open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600));
}

bool AppendFile::OpenNoFollow(const std::string& path) {
    Close();
    std::string note;
    int fd = OpenOwnFile(path, O_APPEND, note);
    if (!note.empty()) LogWarning(note);
    return Opened(path, fd);
}

bool AppendFile::Opened(const std::string& path, int fd) {
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0) {
        std::string cause = ErrorText(errno);
        if (fd >= 0) close(fd);
        WriteFailed(path, cause, Str("Cannot open ", path, " for appending: ", cause), true);
        return false;
    }
    fd_ = fd;
    path_ = path;
    size_ = uint64_t(st.st_size);
    return true;
}

bool AppendFile::Append(std::string_view bytes) {
    if (fd_ >= 0 && WriteAll(fd_, bytes)) {
        size_ += bytes.size();
        WriteWorked(path_);
        return true;
    }
    std::string cause = fd_ < 0 ? "not open" : ErrorText(errno);
    WriteFailed(path_, cause, Str("Cannot append to ", path_, ": ", cause), true);
    return false;
}

bool AppendFile::Sync() {
    if (fd_ < 0 || fsync(fd_) == 0) return true;
    std::string cause = ErrorText(errno);
    WriteFailed(path_, cause, Str("Cannot sync ", path_, ": ", cause), true);
    return false;
}

void AppendFile::Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    path_.clear();
    size_ = 0;
}

namespace {
volatile sig_atomic_t stopSignal = 0;

void Handle(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // Restarted calls: a write or a wait the signal lands in goes on instead of failing.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

// Async-signal-safe (sigaction is): records the signal and gives the next one, of either
// kind, its default effect.
void RecordStopSignal(int signal) {
    stopSignal = signal;
    Handle(SIG_DFL);
}
}  // namespace

void CatchStopSignals() {
    Handle(RecordStopSignal);
}

int StopSignal() {
    return stopSignal;
}

namespace detail {
void SetAtomicWriteFailBeforeRename(bool fail) {
    failBeforeRename = fail;
}
}  // namespace detail

}  // namespace engine
