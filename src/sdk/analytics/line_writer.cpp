#include "sdk/analytics/line_writer.h"

#include <utility>

#include "engine/platform/worker_queue.h"

namespace sdk::detail {

LineWriter::LineWriter(Rotation rotation)
    : rotation_(rotation), ownWriter_(std::make_unique<engine::WorkerQueue>()) {
    writer_ = ownWriter_.get();
}

LineWriter::LineWriter(engine::WorkerQueue& writer, Rotation rotation)
    : rotation_(rotation), writer_(&writer) {}

LineWriter::~LineWriter() {
    // What was logged before shutdown must be on disk.
    Flush();
}

void LineWriter::Append(std::string path, std::string line) {
    line.push_back('\n');
    std::lock_guard lock(mutex_);
    queue_.push_back({std::move(path), std::move(line)});
    ++appended_;
    // One task takes every line queued until it runs.
    if (!std::exchange(writeQueued_, true)) writer_->Post([this] { WriteQueued(false); });
}

bool LineWriter::Flush() {
    {
        std::lock_guard lock(mutex_);
        if (appended_ > syncedCount_) writer_->Post([this] { WriteQueued(true); });
    }
    writer_->WaitIdle();
    std::lock_guard lock(mutex_);
    return !std::exchange(failed_, false);
}

void LineWriter::WriteQueued(bool sync) {
    std::unique_lock lock(mutex_);
    std::vector<Line> batch = std::move(queue_);
    queue_.clear();
    writeQueued_ = false;
    uint64_t reached = appended_;
    lock.unlock();

    bool ok = Write(batch);
    if (sync) ok = file_.Sync() && ok;

    lock.lock();
    if (!ok) failed_ = true;
    if (sync) syncedCount_ = reached;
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

        if (!file_.IsOpen() || file_.path() != path) {
            // Leaving a file: what went into it must be durable before it is closed.
            if (file_.IsOpen()) ok = file_.Sync() && ok;
            if (!file_.OpenNoFollow(path)) {
                ok = false;
                continue;
            }
        }
        // A file that these lines would take past its cap moves on first; a burst bigger than
        // the cap still goes into one file.
        if (file_.size() > 0 && file_.size() + bytes.size() > rotation_.maxBytes) {
            ok = file_.Sync() && ok;
            file_.Close();
            engine::RotateFile(path, rotation_.keptFiles);
            if (!file_.OpenNoFollow(path)) {
                ok = false;
                continue;
            }
        }
        ok = file_.Append(bytes) && ok;
    }
    return ok;
}

}  // namespace sdk::detail
