// InternetConnectionCheck: probes the internet every few seconds by fetching a web page and
// keeps the result in hasConnection, so that a missing rewarded ad can be told apart from a
// missing connection. Made on demand, kept for the whole run. Without network reachability no
// page is fetched. One fetch at a time: a probe while a fetch is still under way (a slow
// network) leaves it to that fetch. The fetches of the probe's cadence are at least
// `countdown` seconds of the machine's clock apart, so a headless run asks the page no more
// often than a window does.
//
// RetryInternet: the retry button of a "no internet" popup; runs the action it was given.
//
// Utils::OpenWiFiSettings: opens the device's network settings.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/object.h"
#include "zelk/services/singleton.h"

class InternetConnectionCheck : public zelk::SingletonComponent<InternetConnectionCheck> {
  public:
    static constexpr const char* kClassName = "InternetConnectionCheck";
    static constexpr bool kCreateOnDemand = true;
    InternetConnectionCheck() { dontDestroyOnLoad = true; }

    float countdown = 5;  // real seconds between probes
    // The page fetched (an HTTP GET; a 2xx answer within the time-out means connected): the
    // services settings' connectivityCheckUri, taken when the component wakes.
    std::string uri = "https://www.example.com/";
    bool hasConnection = false;  // the result of the last finished probe

    // Takes the page and the probe's time-out from the services settings.
    void Awake() override;
    void Start() override;
    // One probe: no reachability means no connection at once; otherwise the page is fetched.
    void ConnectionCheck();

  private:
    // A probe; on the cadence, no fetch sooner than `countdown` machine seconds after the last.
    void Check(bool onCadence);
    engine::Routine ProbeEvery();
    engine::Routine Fetch();

    bool fetching_ = false;                                           // a fetch is under way
    std::optional<std::chrono::steady_clock::time_point> fetchedAt_;  // the last fetch's start
};

class RetryInternet : public engine::Component {
  public:
    std::function<void()> retryAction;  // may be empty

    void SetRetryAction(std::function<void()> action) { retryAction = std::move(action); }
    void OnClickRetryInternet() {
        if (retryAction) retryAction();
    }
};

namespace Utils {
void OpenWiFiSettings();
}  // namespace Utils
