#include "engine/platform/crash_report.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/core/check.h"
#include "engine/core/log.h"
#include "engine/platform/platform.h"

namespace engine {

namespace {

// What the handler writes, prepared outside it: it may not allocate.
constexpr size_t kMaxPathBytes = 4096;
constexpr size_t kMaxHeaderBytes = 8192;
char reportPath[kMaxPathBytes];
char reportHeader[kMaxHeaderBytes];
size_t reportHeaderSize = 0;
#ifndef __EMSCRIPTEN__
// Room for the handler to run when the crash is a stack overflow.
alignas(16) char handlerStack[64 * 1024];
#endif

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

const char* SignalName(int signal) {
    switch (signal) {
        case SIGSEGV:
            return "SIGSEGV (invalid memory access)";
        case SIGBUS:
            return "SIGBUS (bad memory access)";
        case SIGILL:
            return "SIGILL (illegal instruction)";
        case SIGFPE:
            return "SIGFPE (arithmetic error)";
        case SIGABRT:
            return "SIGABRT (aborted)";
        default:
            return "a fatal signal";
    }
}

void WriteText(int fd, const char* text, size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, text, size);
        if (n <= 0) return;
        text += n;
        size -= size_t(n);
    }
}

void WriteText(int fd, const char* text) {
    WriteText(fd, text, std::strlen(text));
}

void OnFatalSignal(int signal) {
    int saved = errno;
    int fd = open(reportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
        WriteText(fd, reportHeader, reportHeaderSize);
        WriteText(fd, "signal: ");
        WriteText(fd, SignalName(signal));
        WriteText(fd, "\n\nthe log's last lines:\n");
        WriteLogTail(fd);
        fsync(fd);
        close(fd);
    }
    errno = saved;
    // The handler was reset on entry (SA_RESETHAND): the signal now ends the process as it would
    // have. A fault re-raises itself when the handler returns to the faulting instruction; a
    // raised or sent signal does not, so it is raised again here.
    raise(signal);
}

}  // namespace

void InstallCrashReporter(const std::string& path, const std::string& header) {
    CATWALK_ASSERT(path.size() < kMaxPathBytes && header.size() < kMaxHeaderBytes,
                   "InstallCrashReporter: the path or the header is too long for the report");
    std::memcpy(reportPath, path.c_str(), path.size() + 1);
    std::memcpy(reportHeader, header.data(), header.size());
    reportHeaderSize = header.size();

#ifndef __EMSCRIPTEN__
    // A page has no alternate signal stack (a crash there is a trap the browser reports).
    stack_t stack{};
    stack.ss_sp = handlerStack;
    stack.ss_size = sizeof handlerStack;
    sigaltstack(&stack, nullptr);
#endif
    struct sigaction action {};
    action.sa_handler = OnFatalSignal;
    action.sa_flags = SA_RESETHAND | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : kFatalSignals)
        sigaction(signal, &action, nullptr);
}

std::string TakeCrashReport(const std::string& path) {
    if (!FileExists(path)) return {};
    RotateFile(path, 3);
    return Str(path, ".1");
}

}  // namespace engine
