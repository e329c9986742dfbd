#include "engine/platform/data_lock.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <cerrno>
#include <system_error>
#include <vector>

#include "engine/core/check.h"
#include "engine/core/log.h"

namespace engine {

namespace {

std::string ErrorText(int err) {
    return std::error_code(err, std::generic_category()).message();
}

constexpr std::string_view kTempMarker = ".tmp-";
constexpr size_t kTempSuffixLength = 6;  // the XXXXXX that mkostemp fills in

bool IsTempLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The name of the file a temporary would have replaced ("userData.json" for
// "userData.json.tmp-a1B2c3"), or "" when `name` is not one of WriteFileAtomic's temporaries.
std::string_view TargetOfTemp(std::string_view name) {
    size_t tail = kTempMarker.size() + kTempSuffixLength;
    if (name.size() <= tail) return {};
    std::string_view target = name.substr(0, name.size() - tail);
    std::string_view rest = name.substr(target.size());
    if (rest.substr(0, kTempMarker.size()) != kTempMarker) return {};
    for (char c : rest.substr(kTempMarker.size()))
        if (!IsTempLetter(c)) return {};
    return target;
}

bool OlderThan(const timespec& a, const timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

}  // namespace

DataLockResult DataLock::TryLock(const std::string& dir) {
    CATWALK_ASSERT(fd_ < 0, "DataLock::TryLock: this lock is already held; Release it first");
    std::string path = Str(dir, "/", kDataLockFileName);
    // O_NOFOLLOW: a link planted under the lock's name must not make the game create or lock
    // some other file.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return {DataLockStatus::Error, Str("cannot create ", path, ": ", ErrorText(errno))};
    int rc;
    do {
        rc = flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        int err = errno;
        close(fd);
        if (err == EWOULDBLOCK)
            return {DataLockStatus::InUse, Str(path, " is locked by another process")};
        return {DataLockStatus::Error, Str("cannot lock ", path, ": ", ErrorText(err))};
    }
#ifdef __EMSCRIPTEN__
    // flock() in a page always succeeds. Two tabs of one site share the profile's files, so the
    // page takes the browser's lock on them (Web Locks, web/shell.html) before the game starts;
    // a page that did not get it is a second tab. (A program outside a page, under node, has
    // only the files' own flock.)
    if (EM_ASM_INT({ return Module.catwalkProfileLockHeld == false ? 1 : 0; })) {
        close(fd);
        return {DataLockStatus::InUse, Str(path, " is locked by another tab")};
    }
#endif
    fd_ = fd;
    return {DataLockStatus::Held, ""};
}

void DataLock::Release() {
    // Closing the only descriptor of the open file drops the lock.
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

int RemoveStaleTempFiles(const std::string& dir) {
    int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* listing = dirFd >= 0 ? fdopendir(dirFd) : nullptr;
    if (!listing) {
        LogError("Cannot look for unfinished writes in ", dir, ": ", ErrorText(errno));
        if (dirFd >= 0) close(dirFd);
        return 0;
    }
    // Names first, removals after: the listing is not changed while it is read.
    std::vector<std::string> temps;
    while (const dirent* entry = readdir(listing)) {
        if (!TargetOfTemp(entry->d_name).empty()) temps.emplace_back(entry->d_name);
    }

    int removed = 0;
    for (const std::string& name : temps) {
        struct stat temp {};
        if (fstatat(dirFd, name.c_str(), &temp, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(temp.st_mode)) {
            continue;
        }
        std::string path = Str(dir, "/", name);
        if (unlinkat(dirFd, name.c_str(), 0) != 0) {
            LogError("Cannot remove the unfinished write ", path, ": ", ErrorText(errno));
            continue;
        }
        ++removed;
        std::string target(TargetOfTemp(name));
        struct stat current {};
        if (fstatat(dirFd, target.c_str(), &current, 0) != 0) {
            LogWarning("Removed ", path, ": a write that never completed; ", target,
                       " was never saved");
        } else if (OlderThan(temp.st_mtim, current.st_mtim)) {
            Log("Removed ", path, ": a write abandoned before ", target, " was saved again");
        } else {
            LogWarning("Removed ", path, ": a write that never completed; ", target,
                       " keeps its previous content");
        }
    }
    closedir(listing);
    return removed;
}

}  // namespace engine
