// The device's network, as a phone reports it: whether any network is reachable, a page fetch
// that tells whether the internet answers, and the system's network settings screen. On the
// desktop the reachability comes from the system's interfaces and routing table (read at most
// once a second), the fetch is an HTTP GET of the page (a 2xx answer within the fetch time-out
// is a success; redirects are followed, at most 3), and the settings screen is the
// desktop's network settings program when one is installed. Tests replace each with
// Network::Set...; an empty function brings the desktop one back. The desktop's waits (a
// connect, a settings program's exit) run on a worker queue, one at a time: the network's own
// thread, or the queue a test gives it.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class WorkerQueue;
}  // namespace engine

namespace sdk {

enum class NetworkReachability {
    NotReachable,
    ReachableViaCarrierDataNetwork,
    ReachableViaLocalAreaNetwork,
};

// A page fetch under way: `done` turns true once, from the network's queue, after `succeeded`
// has its final value. The fetcher holds its own reference, so dropping one never waits.
struct PageRequest {
    std::atomic_bool done{false};
    std::atomic_bool succeeded{false};
};

class Network {
  public:
    using ReachabilityFn = std::function<NetworkReachability()>;
    using FetchFn = std::function<std::shared_ptr<PageRequest>(const std::string& uri)>;
    using OpenSettingsFn = std::function<void()>;

    static NetworkReachability Reachability();
    // Starts fetching `uri` (http:// or https://) and returns at once.
    static std::shared_ptr<PageRequest> FetchPage(const std::string& uri);
    // How long a desktop fetch waits for its answer (10 s until set).
    static void SetFetchTimeout(std::chrono::milliseconds timeout);
    // Opens the system's network settings; logs when there are none to open.
    static void OpenNetworkSettings();

    static void SetReachability(ReachabilityFn fn);
    static void SetFetchPage(FetchFn fn);
    static void SetOpenNetworkSettings(OpenSettingsFn fn);
    // The queue the desktop's waits run on from now on (it must outlive them); null brings
    // back the network's own thread.
    static void SetQueue(engine::WorkerQueue* queue);
};

// [SECTION] The desktop's own answers, apart for tests

// A routing table in the /proc/net/route format (a header line, then "Iface Destination
// Gateway Flags ..." in hex) has a default route that is up on one of `upInterfaces`.
bool HasDefaultRoute(std::string_view routeTable, const std::vector<std::string>& upInterfaces);
// The names of the interfaces that are up and running, loopback left out.
std::vector<std::string> UpInterfaces();
// Reachable by local network when the table at `routeTablePath` has a default route on an
// interface that is up; not reachable otherwise (also when the table cannot be read).
NetworkReachability DesktopReachability(const std::string& routeTablePath,
                                        const std::vector<std::string>& upInterfaces);

// What Network's calls answer when no function is set: for a set function that passes the
// desktop's answers on (a recording of a run notes them down).
NetworkReachability DesktopReachability();
std::shared_ptr<PageRequest> DesktopFetchPage(const std::string& uri);

// A known network settings program found on `searchPath` (a PATH-style list) and the arguments
// to run it with (argv[0] first); empty when none is installed.
std::vector<std::string> NetworkSettingsCommand(std::string_view searchPath);

}  // namespace sdk
