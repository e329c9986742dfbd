// A simulated ad mediation SDK: the calls and events of a phone's mediation client, with a
// local backend. Ads load after a latency on the SDK's own thread and fill at a set rate; a shown
// full-screen ad is a real overlay canvas above everything; banners and MRECs are views on a
// canvas of their own. Every event arrives on the SDK's thread, as a real SDK's would: whoever
// handles one hands its game work to the main thread. The SDK's thread is a worker queue: one of
// the service's own, or one it is given (a test's, whose clock and draining the test controls).
//
//   sdk::AdService ads;                                   // on the main thread
//   ads.SetEvents(sdk::AdFormat::Rewarded, {.onLoaded = ..., .onRewardReceived = ...});
//   ads.Initialize(config, [] { /* SDK thread */ });
//   ads.Load(sdk::AdFormat::Rewarded, "REWARDED");         // onLoaded or onLoadFailed follows
//   if (ads.IsReady(sdk::AdFormat::Rewarded, "REWARDED")) ads.Show(sdk::AdFormat::Rewarded, ...);
//
// While a full-screen ad is up the app gets the focus-lost pause (Application::SendPause(true))
// and the resume when it closes, as an ad shown in its own screen on a phone gives, and the ad
// holds the game clock (its own TimeHold): the game behind it stands still as a phone's app does
// behind an ad's screen, and runs on once the ad closes unless something else holds it. The ad's
// countdown runs on unscaled time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {
class WorkerQueue;
}  // namespace engine

namespace sdk {

namespace detail {
struct AdServiceCore;
}  // namespace detail

// [SECTION] Records

enum class AdFormat { Interstitial = 0, Rewarded = 1, Banner = 2, MRec = 3, AppOpen = 4 };
constexpr int EnumCount(AdFormat) {
    return 5;
}
// "INTER", "REWARDED", "BANNER", "MREC", "APPOPEN".
std::string_view AdFormatName(AdFormat format);

// Where a banner or MREC sits on the screen: rows top, centre, bottom; columns left, centre,
// right.
enum class ViewPosition {
    TopLeft = 0,
    TopCenter = 1,
    TopRight = 2,
    CenterLeft = 3,
    Center = 4,
    CenterRight = 5,
    BottomLeft = 6,
    BottomCenter = 7,
    BottomRight = 8,
};

// What the SDK tells about an ad it loaded, showed or was paid for.
struct AdInfo {
    std::string unitId;
    AdFormat format = AdFormat::Interstitial;
    std::string networkName;  // the network that served it
    std::string placement;    // as given to Show; empty for views
    double revenue = 0;       // of this impression, in US dollars
    std::string revenuePrecision;
};

struct AdError {
    int code = 0;
    std::string message;
    std::string adLoadFailureInfo;  // the waterfall's story of a failed load; may be empty
};

// Error codes of AdError.
constexpr int kErrorNoFill = 204;
constexpr int kErrorNotInitialized = -5;
constexpr int kErrorNotReady = -24;
constexpr int kErrorAdShowing = -23;
constexpr int kErrorDisplay = -4205;  // the ad's screen could not be built

struct AdReward {
    std::string label;
    int amount = 0;
};

// The events of one ad format. They arrive on the SDK's thread, one at a time, in the order
// they happened. An empty slot is skipped.
struct AdEvents {
    std::function<void(const AdInfo&)> onLoaded;
    std::function<void(const std::string& unitId, const AdError&)> onLoadFailed;
    std::function<void(const AdInfo&)> onDisplayed;
    std::function<void(const AdInfo&, const AdError&)> onDisplayFailed;
    std::function<void(const AdInfo&)> onClicked;
    std::function<void(const AdInfo&)> onHidden;
    std::function<void(const AdInfo&, const AdReward&)> onRewardReceived;
    // An impression was paid for; full-screen ads on display, views when first seen per load.
    std::function<void(const AdInfo&)> onRevenuePaid;
};

// How the simulated viewer treats a full-screen ad.
enum class ViewerBehaviour {
    Manual,      // the player closes it with its close button
    WatchToEnd,  // closed by itself once its countdown is over (rewards are earned)
    CloseEarly,  // closed on its first frame, before the countdown ends (no reward)
};

struct AdServiceConfig {
    // The application's key (the house network serves without one). Never logged.
    std::string sdkKey;
    // The player agreed to personalised ads.
    bool hasUserConsent = false;
    // Latencies in seconds of the SDK queue's clock (real seconds on the service's own queue).
    double initLatencySeconds = 0.5;
    double loadLatencySeconds = 1;
    // A view whose load did not fill loads again after this long.
    double viewRetrySeconds = 10;
    // The chance that a load fills, clamped to 0..1: 0 never fills, 1 always does.
    float fillRate = 0.9f;
    // Seed of the fill draws; without one it is drawn from engine::Random at Initialize.
    std::optional<uint64_t> seed;
    // How long each full-screen ad runs, in unscaled seconds. A rewarded ad pays only at the
    // end; its close button shows after 5 s (closing then forfeits the reward) or at the end,
    // whichever comes first. Interstitials and app-open ads can be closed at once.
    float interstitialSeconds = 5;
    float rewardedSeconds = 15;
    float appOpenSeconds = 5;
    ViewerBehaviour viewer = ViewerBehaviour::Manual;
    // How rewarded ads are treated, when not as `viewer`.
    std::optional<ViewerBehaviour> rewardedViewer;
    // Failure injection: every full-screen show fails to display.
    bool failShows = false;
};

// [SECTION] AdService

// Construct, initialise and make the screen calls on the main thread; Load, IsReady and
// SetEvents may come from any thread. Do not destroy the service from one of its events.
class AdService {
  public:
    // The SDK's thread is a worker queue of the service's own.
    AdService();
    // The SDK's work runs as tasks of `queue` (which may be shared and must outlive the
    // service); its events arrive on whichever thread runs the queue.
    explicit AdService(engine::WorkerQueue& queue);
    // Stops the SDK's work (no event arrives after this returns; the tasks of the service still
    // pending are dropped) and removes its canvases.
    ~AdService();
    AdService(const AdService&) = delete;
    AdService& operator=(const AdService&) = delete;

    void SetEvents(AdFormat format, AdEvents events);

    // Starts the SDK; `onInitialized` runs on the SDK's thread after the init latency. A second
    // call is ignored with a warning.
    void Initialize(AdServiceConfig config, std::function<void()> onInitialized);
    bool IsInitialized() const;

    // Full-screen units (interstitial, rewarded, app-open). A load while one of the unit is
    // loading or ready does nothing; before initialisation it fails with kErrorNotInitialized.
    void Load(AdFormat format, const std::string& unitId);
    bool IsReady(AdFormat format, const std::string& unitId) const;
    // Shows the loaded ad of the unit, which is then used up; without one, or while another
    // full-screen ad is up, only onDisplayFailed follows.
    void Show(AdFormat format, const std::string& unitId, const std::string& placement = {});
    bool IsShowingFullscreenAd() const;

    // Views: a banner is a 1080 x 160 strip, an MREC a 900 x 750 card, both hidden until shown.
    // A view loads once it is created (after initialisation) and is visible while it is shown
    // and filled. The calls below take the unit of a banner or an MREC.
    void CreateBanner(const std::string& unitId, ViewPosition position);
    void CreateMRec(const std::string& unitId, ViewPosition position);
    // An MREC centred on (x, y), canvas units from the canvas's centre.
    void CreateMRec(const std::string& unitId, float x, float y);
    void ShowBanner(const std::string& unitId);
    void HideBanner(const std::string& unitId);
    void SetBannerPosition(const std::string& unitId, ViewPosition position);
    // Shown and filled: its strip is on the screen.
    bool IsBannerVisible(const std::string& unitId) const;

  private:
    std::unique_ptr<engine::WorkerQueue> ownQueue_;  // empty when given one
    std::shared_ptr<detail::AdServiceCore> core_;
};

}  // namespace sdk
