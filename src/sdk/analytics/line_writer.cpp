#include "sdk/analytics/line_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <system_error>
#include <utility>

#include "engine/core/log.h"

namespace sdk::detail {

namespace {

std::string ErrorText(int err) {
    return std::error_code(err, std::generic_category()).message();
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

}  // namespace

LineWriter::~LineWriter() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
    CloseFile();
}

void LineWriter::Append(std::string path, std::string line) {
    line.push_back('\n');
    {
        std::lock_guard lock(mutex_);
        queue_.push_back({std::move(path), std::move(line)});
        ++appended_;
        if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    }
    wake_.notify_one();
}

bool LineWriter::Flush() {
    std::unique_lock lock(mutex_);
    uint64_t target = appended_;
    if (target > syncedCount_) {
        syncWanted_ = std::max(syncWanted_, target);
        wake_.notify_one();
        synced_.wait(lock, [&] { return syncedCount_ >= target; });
    }
    return !std::exchange(failed_, false);
}

void LineWriter::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return !queue_.empty() || syncWanted_ > syncedCount_ || stop_; });
        std::vector<Line> batch = std::move(queue_);
        queue_.clear();
        // Stopping syncs too: what was logged before shutdown must be on disk.
        bool sync = syncWanted_ > syncedCount_ || stop_;
        bool stopping = stop_;
        uint64_t reached = appended_;
        lock.unlock();

        bool ok = Write(batch);
        if (sync) ok = Sync() && ok;

        lock.lock();
        if (!ok) failed_ = true;
        if (sync) {
            syncedCount_ = reached;
            synced_.notify_all();
        }
        if (stopping && queue_.empty()) return;
    }
}

bool LineWriter::Write(const std::vector<Line>& batch) {
    bool ok = true;
    for (size_t i = 0; i < batch.size();) {
        // Consecutive lines for one file go out in one write.
        const std::string& path = batch[i].path;
        std::string bytes;
        size_t end = i;
        for (; end < batch.size() && batch[end].path == path; ++end)
            bytes += batch[end].text;
        i = end;

        if (fd_ < 0 || fdPath_ != path) {
            // Leaving a file: what went into it must be durable before it is closed.
            if (fd_ >= 0) ok = Sync() && ok;
            CloseFile();
            fd_ = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
            if (fd_ < 0) {
                engine::LogError("Cannot open ", path, " for appending: ", ErrorText(errno));
                ok = false;
                continue;
            }
            fdPath_ = path;
        }
        if (!WriteAll(fd_, bytes)) {
            engine::LogError("Cannot append to ", path, ": ", ErrorText(errno));
            ok = false;
        }
    }
    return ok;
}

bool LineWriter::Sync() {
    if (fd_ < 0 || fsync(fd_) == 0) return true;
    engine::LogError("Cannot sync ", fdPath_, ": ", ErrorText(errno));
    return false;
}

void LineWriter::CloseFile() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    fdPath_.clear();
}

}  // namespace sdk::detail
