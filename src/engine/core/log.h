// The log: one line per message to "log.txt" in the state directory and to stderr (the console),
// which may be told to show only warnings and errors.
// Tests install a capture sink and read back what was logged.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/str.h"

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

void Log(std::string_view text);
void LogWarning(std::string_view text);
void LogError(std::string_view text);

// Variadic forms: the arguments are joined with engine::Str.
template <class A, class B, class... R>
void Log(A&& a, B&& b, R&&... r) {
    Log(std::string_view(Str(a, b, r...)));
}
template <class A, class B, class... R>
void LogWarning(A&& a, B&& b, R&&... r) {
    LogWarning(std::string_view(Str(a, b, r...)));
}
template <class A, class B, class... R>
void LogError(A&& a, B&& b, R&&... r) {
    LogError(std::string_view(Str(a, b, r...)));
}

// Where log lines go besides the capture sinks. Stderr is on by default; the file opens when a
// path is given (the app gives <state dir>/log.txt) and is started afresh each run, the
// previous two runs' logs kept as "<path>.1" and "<path>.2" (engine::StartLogFile). Lines of
// warnings and errors carry a "[warning] " or "[error] " prefix there.
void SetLogToStderr(bool on);
// Lines below `level` go to the file and the captures only (Info, the default, shows all).
void SetConsoleLevel(LogLevel level);
// Empty closes the file; a file that cannot be opened is reported on stderr and left closed.
// True when the file is open.
bool SetLogFile(const std::string& path);

// The last lines logged (up to kLogTailBytes of them, at every level), written to the file
// descriptor `fd` with write(2) alone and without the log's lock, so a signal handler may call
// it (engine/platform/crash_report.h); a line being logged at that moment may come out torn.
inline constexpr size_t kLogTailBytes = 16384;
void WriteLogTail(int fd);

namespace detail {
struct LogSinks;
}  // namespace detail

// Records every line logged while it lives; for tests and tools. Several may be alive at once;
// each sees the lines logged after its construction. Thread-safe.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> Lines() const;
    // True when some captured line contains `fragment` (at `level`, when given).
    bool Contains(std::string_view fragment) const;
    bool Contains(LogLevel level, std::string_view fragment) const;
    // How many captured lines contain `fragment`.
    int Count(std::string_view fragment) const;
    void Clear();

  private:
    friend struct detail::LogSinks;
    std::vector<LogLine> lines_;  // guarded by the log's lock
};

}  // namespace engine
