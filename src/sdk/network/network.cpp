#include "sdk/network/network.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>

#include "engine/core/log.h"
#include "engine/platform/worker_queue.h"
#include "sdk/http/http.h"

extern char** environ;

namespace sdk {

namespace {

constexpr const char* kRouteTable = "/proc/net/route";
// The route flag of the table for a route that is up.
constexpr unsigned kRouteUp = 0x1;
// How often the exit of a settings program is looked for.
constexpr std::chrono::seconds kSettingsExitPoll{1};

std::mutex& HooksMutex() {
    static std::mutex m;
    return m;
}
Network::ReachabilityFn& ReachabilityHook() {
    static Network::ReachabilityFn fn;
    return fn;
}
Network::FetchFn& FetchHook() {
    static Network::FetchFn fn;
    return fn;
}
Network::OpenSettingsFn& OpenSettingsHook() {
    static Network::OpenSettingsFn fn;
    return fn;
}

engine::WorkerQueue*& QueueHook() {
    static engine::WorkerQueue* queue = nullptr;
    return queue;
}

template <class Fn>
Fn Hook(Fn& fn) {
    std::lock_guard lock(HooksMutex());
    return fn;
}

// Runs `task` `delay` from now, on the set queue or else on the network's own thread. That
// thread is never stopped: a connect under way ends only when the system gives up, and the
// game's exit must not wait for it.
void PostAfter(std::chrono::duration<double> delay, engine::WorkerQueue::Task task) {
    std::lock_guard lock(HooksMutex());
    engine::WorkerQueue* queue = QueueHook();
    if (!queue) {
        static auto* own = new engine::WorkerQueue();
        queue = own;
    }
    queue->PostAfter(delay, std::move(task));
}

std::atomic<int64_t>& FetchTimeoutMs() {
    static std::atomic<int64_t> ms{10000};
    return ms;
}

// The desktop's fetch: a GET of the page whose answer is 2xx before the time-out. The body is
// read and dropped, so a large page costs no memory.
bool PageAnswers(const std::string& uri) {
    const std::chrono::milliseconds timeout(FetchTimeoutMs().load());
    HttpRequest get;
    get.url = uri;
    get.timeout = timeout;
    get.connectTimeout = std::min(timeout, std::chrono::milliseconds(5000));
    get.discardBody = true;
    return Http::Perform(get).Ok();
}

#ifdef __EMSCRIPTEN__
// The page's probe fetches under way, by id. Main thread only, as the page has no other.
std::map<int, std::shared_ptr<PageRequest>>& PageFetches() {
    static std::map<int, std::shared_ptr<PageRequest>> fetches;
    return fetches;
}

// The probe page of another site, fetched in "no-cors" mode: the browser hides its status from
// this page, so any answer counts as the internet answering; a network failure or the time-out
// counts as no answer.
EM_JS(void, FetchProbePage, (int id, const char* uri, int timeoutMs), {
    var controller = new AbortController();
    var timer = setTimeout(
        function() { controller.abort(); }, timeoutMs);
    var answer = function(answered) {
        clearTimeout(timer);
        Module._catwalk_probe_answered(id, answered);
    };
    fetch(UTF8ToString(uri), {mode : 'no-cors', cache : 'no-store', signal : controller.signal})
        .then(
            function() { answer(1); }, function() { answer(0); });
});
#endif

std::shared_ptr<PageRequest> DesktopFetch(const std::string& uri) {
    auto request = std::make_shared<PageRequest>();
#ifdef __EMSCRIPTEN__
    // A page cannot wait for an answer: the browser's fetch answers between frames
    // (catwalk_probe_answered), and the answer is passed on from the network's queue like the
    // desktop's.
    static int nextId = 0;
    const int id = ++nextId;
    PageFetches()[id] = request;
    FetchProbePage(id, uri.c_str(), static_cast<int>(FetchTimeoutMs().load()));
    return request;
#endif
    PostAfter(std::chrono::seconds(0), [request, uri] {
        request->succeeded = PageAnswers(uri);
        request->done = true;
    });
    return request;
}

bool IsExecutable(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// Collects the exit of the settings program `pid` once it has ended. It looks now and then
// rather than waiting: a wait would hold the queue, and the fetches behind it, for as long as
// the window stays open.
void CollectExit(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == 0)
        PostAfter(kSettingsExitPoll, [pid] { CollectExit(pid); });
}

void DesktopOpenSettings() {
    const char* path = std::getenv("PATH");
    std::vector<std::string> command = NetworkSettingsCommand(path ? path : "");
    if (command.empty()) {
        engine::Log("Network: no network settings program is installed");
        return;
    }
    std::vector<char*> argv;
    for (std::string& arg : command)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        engine::Log("Network: could not start ", command[0]);
        return;
    }
    // The settings window lives on its own; its exit is collected in the background.
    PostAfter(kSettingsExitPoll, [pid] { CollectExit(pid); });
}

}  // namespace

#ifdef __EMSCRIPTEN__
extern "C" EMSCRIPTEN_KEEPALIVE void catwalk_probe_answered(int id, int answered) {
    auto found = PageFetches().find(id);
    if (found == PageFetches().end()) return;
    std::shared_ptr<PageRequest> request = std::move(found->second);
    PageFetches().erase(found);
    PostAfter(std::chrono::seconds(0), [request, answered] {
        request->succeeded = answered != 0;
        request->done = true;
    });
}
#endif

NetworkReachability Network::Reachability() {
    if (ReachabilityFn fn = Hook(ReachabilityHook())) return fn();
    // The system is asked at most once a second of wall time: a headless game, whose clock
    // outruns the wall's, would otherwise list the interfaces and read the routing table
    // hundreds of times a second for an answer that changes when a cable is pulled.
    static std::mutex mutex;
    static std::chrono::steady_clock::time_point askedAt;
    static std::optional<NetworkReachability> answer;
    std::lock_guard lock(mutex);
    const auto now = std::chrono::steady_clock::now();
    if (!answer || now - askedAt >= std::chrono::seconds(1)) {
        answer = DesktopReachability();
        askedAt = now;
    }
    return *answer;
}

std::shared_ptr<PageRequest> Network::FetchPage(const std::string& uri) {
    if (FetchFn fn = Hook(FetchHook())) return fn(uri);
    return DesktopFetch(uri);
}

NetworkReachability DesktopReachability() {
#ifdef __EMSCRIPTEN__
    // A page sees no routing table: the browser says whether it is on a network.
    return EM_ASM_INT({ return navigator.onLine ? 1 : 0; })
               ? NetworkReachability::ReachableViaLocalAreaNetwork
               : NetworkReachability::NotReachable;
#endif
    return DesktopReachability(kRouteTable, UpInterfaces());
}

std::shared_ptr<PageRequest> DesktopFetchPage(const std::string& uri) {
    return DesktopFetch(uri);
}

void Network::SetFetchTimeout(std::chrono::milliseconds timeout) {
    FetchTimeoutMs() = timeout.count();
}

void Network::OpenNetworkSettings() {
    if (OpenSettingsFn fn = Hook(OpenSettingsHook())) return fn();
    DesktopOpenSettings();
}

void Network::SetReachability(ReachabilityFn fn) {
    std::lock_guard lock(HooksMutex());
    ReachabilityHook() = std::move(fn);
}

void Network::SetFetchPage(FetchFn fn) {
    std::lock_guard lock(HooksMutex());
    FetchHook() = std::move(fn);
}

void Network::SetOpenNetworkSettings(OpenSettingsFn fn) {
    std::lock_guard lock(HooksMutex());
    OpenSettingsHook() = std::move(fn);
}

void Network::SetQueue(engine::WorkerQueue* queue) {
    std::lock_guard lock(HooksMutex());
    QueueHook() = queue;
}

bool HasDefaultRoute(std::string_view routeTable, const std::vector<std::string>& upInterfaces) {
    std::istringstream lines{std::string(routeTable)};
    std::string line;
    std::getline(lines, line);  // the header
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string iface, destination, gateway, flags;
        if (!(fields >> iface >> destination >> gateway >> flags)) continue;
        unsigned bits = 0;
        try {
            bits = static_cast<unsigned>(std::stoul(flags, nullptr, 16));
        } catch (const std::exception&) {
            continue;
        }
        if (destination != "00000000" || !(bits & kRouteUp)) continue;
        for (const std::string& up : upInterfaces) {
            if (up == iface) return true;
        }
    }
    return false;
}

std::vector<std::string> UpInterfaces() {
    std::vector<std::string> names;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return names;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        unsigned flags = a->ifa_flags;
        if (!(flags & IFF_UP) || !(flags & IFF_RUNNING) || (flags & IFF_LOOPBACK)) continue;
        bool known = false;
        for (const std::string& n : names)
            known = known || n == a->ifa_name;
        if (!known) names.emplace_back(a->ifa_name);
    }
    freeifaddrs(list);
    return names;
}

NetworkReachability DesktopReachability(const std::string& routeTablePath,
                                        const std::vector<std::string>& upInterfaces) {
    std::ifstream file(routeTablePath);
    if (!file) return NetworkReachability::NotReachable;
    std::stringstream table;
    table << file.rdbuf();
    return HasDefaultRoute(table.str(), upInterfaces)
               ? NetworkReachability::ReachableViaLocalAreaNetwork
               : NetworkReachability::NotReachable;
}

std::vector<std::string> NetworkSettingsCommand(std::string_view searchPath) {
    // The desktops' network settings, each opened on its network page.
    static const std::vector<std::vector<std::string>> kPrograms = {
        {"gnome-control-center", "wifi"},
        {"systemsettings", "kcm_networkmanagement"},
        {"nm-connection-editor"},
    };
    for (const auto& program : kPrograms) {
        size_t start = 0;
        while (start <= searchPath.size()) {
            size_t end = searchPath.find(':', start);
            if (end == std::string_view::npos) end = searchPath.size();
            std::string_view dir = searchPath.substr(start, end - start);
            start = end + 1;
            if (dir.empty()) continue;
            std::string path = std::string(dir) + "/" + program[0];
            if (!IsExecutable(path)) continue;
            std::vector<std::string> command = program;
            command[0] = path;
            return command;
        }
    }
    return {};
}

}  // namespace sdk
