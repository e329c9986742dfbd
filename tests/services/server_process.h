// A test's own server: a program started on a free port of 127.0.0.1 and stopped when the
// object goes. Its first line on stdout names its address ("... serving http://127.0.0.1:N/x").
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/str.h"
#include "engine/platform/platform.h"

namespace services_test {

class ServerProcess {
  public:
    // Runs `args` (the program first) and reads its address.
    explicit ServerProcess(std::vector<std::string> args) {
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        FILE* stream = fdopen(out[0], "r");
        char line[512] = {};
        if (stream && fgets(line, sizeof line, stream)) {
            std::string text(line);
            size_t at = text.find("http://");
            if (at != std::string::npos) {
                url_ = text.substr(at);
                while (!url_.empty() && (url_.back() == '\n' || url_.back() == '\r'))
                    url_.pop_back();
            }
        }
        // The rest of its output is not read: keep the pipe open, so its prints never fail.
        stdout_ = stream;
    }
    ~ServerProcess() { Stop(); }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // The address the server printed, e.g. "http://127.0.0.1:40123/config"; empty on failure.
    const std::string& url() const { return url_; }
    // The scheme, host and port of url(), e.g. "http://127.0.0.1:40123".
    std::string origin() const {
        size_t slash = url_.find('/', 7);
        return slash == std::string::npos ? url_ : url_.substr(0, slash);
    }

    void Stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
            pid_ = 0;
        }
        if (stdout_) {
            fclose(stdout_);
            stdout_ = nullptr;
        }
    }

  private:
    pid_t pid_ = 0;
    FILE* stdout_ = nullptr;
    std::string url_;
};

inline std::string SourcePath(const std::string& relative) {
    return engine::Str(CATWALK_SOURCE_DIR, "/", relative);
}

// The misbehaving server in one of its modes (tests/services/misbehaving_server.py).
inline std::vector<std::string> MisbehavingServer(const std::string& mode) {
    return {"python3", SourcePath("tests/services/misbehaving_server.py"), "--mode", mode};
}

}  // namespace services_test
