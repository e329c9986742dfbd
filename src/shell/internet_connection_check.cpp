#include "shell/internet_connection_check.h"

#include <chrono>
#include <memory>

#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "sdk/network/network.h"
#include "zelk/services/services_settings.h"

void InternetConnectionCheck::Awake() {
    SingletonComponent::Awake();
    if (!IsRegistered()) return;
    const zelk::ServicesSettings& services = zelk::ServicesSettings::Instance();
    if (!services.connectivityCheckUri.empty()) uri = services.connectivityCheckUri;
    sdk::Network::SetFetchTimeout(
        std::chrono::milliseconds(int64_t(services.probeTimeoutSeconds * 1000)));
}

void InternetConnectionCheck::Start() {
    StartRoutine(ProbeEvery());
}

engine::Routine InternetConnectionCheck::ProbeEvery() {
    while (true) {
        Check(true);
        // Real seconds: the probe keeps going while the game is frozen for want of a network.
        co_await engine::WaitRealtime(countdown);
    }
}

void InternetConnectionCheck::ConnectionCheck() {
    Check(false);
}

void InternetConnectionCheck::Check(bool onCadence) {
    engine::Log("InternetConnectionCheck: ConnectionCheck");
    if (sdk::Network::Reachability() == sdk::NetworkReachability::NotReachable) {
        hasConnection = false;
        return;
    }
    if (fetching_) return;
    // The probes of the cadence are spaced on the machine's clock too: a headless game's
    // clock outruns it many times over, and the page is asked no more often than a game in
    // a window would ask it.
    const auto now = std::chrono::steady_clock::now();
    if (onCadence && fetchedAt_ && now - *fetchedAt_ < std::chrono::duration<float>(countdown))
        return;
    fetchedAt_ = now;
    StartRoutine(Fetch());
}

engine::Routine InternetConnectionCheck::Fetch() {
    fetching_ = true;
    std::shared_ptr<sdk::PageRequest> request = sdk::Network::FetchPage(uri);
    // The frame keeps `request` alive; the wait holds only a plain pointer (see WaitUntil).
    engine::WaitUntil answered([r = request.get()] { return r->done.load(); });
    co_await answered;
    fetching_ = false;
    if (request->succeeded) {
        engine::Log("InternetConnectionCheck: has internet connection");
        hasConnection = true;
    } else {
        engine::Log("InternetConnectionCheck: no internet connection");
        hasConnection = false;
    }
}

void Utils::OpenWiFiSettings() {
    sdk::Network::OpenNetworkSettings();
}
