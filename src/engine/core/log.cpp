#include "engine/core/log.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "engine/platform/platform.h"

namespace engine {

namespace detail {

// Everything the log writes to, behind one lock: SDK callbacks log from their own threads.
struct LogSinks {
    std::mutex mutex;
    bool toStderr = true;
    LogLevel consoleLevel = LogLevel::Info;
    std::FILE* file = nullptr;
    std::vector<LogCapture*> captures;
    // The newest kLogTailBytes of the lines, a ring; tailEnd counts every byte ever written.
    char tail[kLogTailBytes] = {};
    std::atomic<size_t> tailEnd{0};

    void AppendTail(std::string_view bytes) {
        size_t end = tailEnd.load(std::memory_order_relaxed);
        for (char c : bytes)
            tail[end++ % kLogTailBytes] = c;
        tailEnd.store(end, std::memory_order_release);
    }

    static LogSinks& Get() {
        // Never destroyed, so that lines logged while statics are torn down still have a home.
        static LogSinks* sinks = new LogSinks;
        return *sinks;
    }

    void Write(LogLevel level, std::string_view text) {
        const char* prefix = level == LogLevel::Error     ? "[error] "
                             : level == LogLevel::Warning ? "[warning] "
                                                          : "";
        std::lock_guard lock(mutex);
        if (toStderr && level >= consoleLevel)
            std::fprintf(stderr, "%s%.*s\n", prefix, int(text.size()), text.data());
        if (file) {
            std::fprintf(file, "%s%.*s\n", prefix, int(text.size()), text.data());
            // Flushed per line: the lines just before a crash are the ones worth reading.
            std::fflush(file);
        }
        for (LogCapture* capture : captures)
            capture->lines_.push_back({level, std::string(text)});
        AppendTail(prefix);
        AppendTail(text);
        AppendTail("\n");
    }

    std::vector<LogLine> Lines(const LogCapture& capture) {
        std::lock_guard lock(mutex);
        return capture.lines_;
    }

    void Clear(LogCapture& capture) {
        std::lock_guard lock(mutex);
        capture.lines_.clear();
    }
};

}  // namespace detail

using detail::LogSinks;

void Log(std::string_view text) {
    LogSinks::Get().Write(LogLevel::Info, text);
}
void LogWarning(std::string_view text) {
    LogSinks::Get().Write(LogLevel::Warning, text);
}
void LogError(std::string_view text) {
    LogSinks::Get().Write(LogLevel::Error, text);
}

void WriteLogTail(int fd) {
    LogSinks& sinks = LogSinks::Get();
    size_t end = sinks.tailEnd.load(std::memory_order_acquire);
    size_t start = end > kLogTailBytes ? end - kLogTailBytes : 0;
    // A ring that went round starts in the middle of a line: from the next whole one.
    if (start > 0) {
        while (start < end && sinks.tail[start % kLogTailBytes] != '\n')
            ++start;
        ++start;
    }
    for (size_t at = start; at < end;) {
        // Up to the buffer's end, then on from its start.
        size_t from = at % kLogTailBytes;
        size_t size = std::min(end - at, kLogTailBytes - from);
        ssize_t n = write(fd, sinks.tail + from, size);
        if (n <= 0) return;
        at += size_t(n);
    }
}

void SetLogToStderr(bool on) {
    LogSinks& sinks = LogSinks::Get();
    std::lock_guard lock(sinks.mutex);
    sinks.toStderr = on;
}

void SetConsoleLevel(LogLevel level) {
    LogSinks& sinks = LogSinks::Get();
    std::lock_guard lock(sinks.mutex);
    sinks.consoleLevel = level;
}

bool SetLogFile(const std::string& path) {
    // Opened before the lock is taken: what opening it logs goes to the sinks there are.
    std::vector<std::string> notes;
    std::FILE* file = path.empty() ? nullptr : StartLogFile(path, notes);
    {
        LogSinks& sinks = LogSinks::Get();
        std::lock_guard lock(sinks.mutex);
        if (sinks.file) std::fclose(sinks.file);
        sinks.file = file;
    }
    if (!path.empty() && !file)
        std::fprintf(stderr, "[error] Cannot open the log file %s\n", path.c_str());
    // Into the new file, now that it is open.
    for (const std::string& note : notes)
        LogWarning(note);
    return file != nullptr;
}

LogCapture::LogCapture() {
    LogSinks& sinks = LogSinks::Get();
    std::lock_guard lock(sinks.mutex);
    sinks.captures.push_back(this);
}

LogCapture::~LogCapture() {
    LogSinks& sinks = LogSinks::Get();
    std::lock_guard lock(sinks.mutex);
    std::erase(sinks.captures, this);
}

std::vector<LogLine> LogCapture::Lines() const {
    return LogSinks::Get().Lines(*this);
}

bool LogCapture::Contains(std::string_view fragment) const {
    return Count(fragment) > 0;
}

bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
    std::vector<LogLine> lines = Lines();
    return std::any_of(lines.begin(), lines.end(), [&](const LogLine& line) {
        return line.level == level && line.text.find(fragment) != std::string::npos;
    });
}

int LogCapture::Count(std::string_view fragment) const {
    std::vector<LogLine> lines = Lines();
    return int(std::count_if(lines.begin(), lines.end(), [&](const LogLine& line) {
        return line.text.find(fragment) != std::string::npos;
    }));
}

void LogCapture::Clear() {
    LogSinks::Get().Clear(*this);
}

}  // namespace engine
