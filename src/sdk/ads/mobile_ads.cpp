/*
 * Runs a simulated ad SDK that serves app-open and native ads from a local table. A load waits out
 * its latency as a task on a worker queue, draws whether it fills, and hands its outcome to a
 * callback there. Showing an app-open ad builds an overlay on the main thread, whose events are
 * posted back to the queue. The service, its loaders and its ads share one core, which holds the
 * settings, the random draws and the stop flag. Handlers live in shared tables, so a queued event
 * can outlast the ad that raised it.
 */
#include "sdk/ads/mobile_ads.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <mutex>
#include <random>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/str.h"
#include "engine/core/time.h"
#include "engine/core/time_holds.h"
#include "engine/physics/physics.h"
#include "engine/platform/worker_queue.h"
#include "engine/ui/ui.h"

namespace sdk {

namespace {

// Reported when the SDK was initialised but the fill draw failed. The code below stands for a load
// that ended before initialisation, and for an ad that could not be shown.
constexpr int kNoFillCode = 3;
constexpr int kNotReadyCode = 1;
constexpr int kOverlaySortOrder = 32000;
// The layout must have a CloseButton child with a Button, or the ad fails to open. The Card and
// its Title, Message and Countdown are optional.
constexpr const char* kOverlayLayout = "Layouts/AdOverlay.json";
// What one impression pays, in millionths of a US dollar.
constexpr int64_t kAppOpenMicros = 9000;
// 2500 millionths are 0.0025 dollars, paid once per native ad.
constexpr int64_t kNativeMicros = 2500;

// The house ads the SDK serves: the game's own topics, maps and looks.
struct HouseAd {
    const char* headline;
    const char* advertiser;
    const char* body;
    const char* callToAction;
    const char* icon;
    const char* adChoices;  // "" for none
};
constexpr HouseAd kHouseAds[] = {
    {"Paris runway!", "Catwalk Crown", "Six rounds, one crown.", "PLAY", "Sprites/Maps/paris.png",
     "Sprites/UI/badge_berry.png"},
    {"Ballet looks!", "Catwalk Crown", "Tutus, ribbons and pointe shoes.", "STYLE",
     "Sprites/Topics/ballet_icon.png", "Sprites/UI/badge_berry.png"},
    {"Beach battle", "Catwalk Crown", "Sun hats at the ready.", "JOIN",
     "Sprites/Topics/beach_icon.png", ""},
    {"Meet Amara", "Catwalk Crown", "A new model to unlock.", "GET", "Sprites/Models/amara.png",
     "Sprites/UI/badge_berry.png"},
    {"Candy couture", "Catwalk Crown", "The sweetest runway yet.", "PLAY",
     "Sprites/Topics/candy_icon.png", "Sprites/UI/badge_berry.png"},
};
constexpr int kHouseAdCount = static_cast<int>(std::size(kHouseAds));

}  // namespace

// For code 3 and message "No fill." this gives "Code: 3, Message: No fill., Domain:
// house-mobile-ads".
std::string LoadAdError::ToString() const {
    return engine::Str("Code: ", code, ", Message: ", message, ", Domain: house-mobile-ads");
}

namespace detail {

class AppOpenScreen;

// The state shared by the service, its loaders, its ads and the overlay. Ads and loaders hold it
// by shared pointer, so it can outlive the service; Post then does nothing, because Stop has run.
struct MobileAdsCore {
    // Not owned. Post and Stop are its users, and Post leaves it alone once stopping is set.
    engine::WorkerQueue* queue;
    // Guards the flags, the config, the random generator and the house ad counter; handler tables
    // are replaced under it too. It is not recursive, so Post must not be called while holding it.
    mutable std::mutex lock;
    bool stopping = false;
    MobileAdsConfig config;
    bool initializing = false;
    bool initialized = false;
    bool failed = false;
    std::mt19937_64 rng;
    // Grows by one per filled native load; House wraps it round the table.
    int nextHouseAd = 0;
    // Main thread only.
    engine::Ref<AppOpenScreen> screen;

    explicit MobileAdsCore(engine::WorkerQueue& sdkQueue) : queue(&sdkQueue) {}

    // The flag is set first, under the lock Post checks it with, so no task can slip in after the
    // cancel. The lock is released before Cancel because the tasks take it themselves.
    void Stop() {
        {
            std::lock_guard guard(lock);
            stopping = true;
        }
        queue->Cancel(this);
    }
    // Queues a task tagged with this core, the tag Stop cancels by. After Stop the task is dropped
    // silently.
    void Post(double seconds, std::function<void()> task) {
        std::lock_guard guard(lock);
        if (stopping) return;
        queue->PostAfter(std::chrono::duration<double>(seconds), std::move(task), this);
    }
    // A load's outcome: true when it filled. Lock held.
    bool FillsLocked() {
        // The draw lies in 0..1, so a rate of 0 never fills; at 0.9, a draw of 0.42 fills and 0.95
        // does not. Before initialisation no number is drawn, so early loads do not shift a seeded
        // sequence.
        return initialized && std::uniform_real_distribution<float>(0, 1)(rng) < config.fillRate;
    }
};

// The overlay of a shown app-open ad; closeable at once, or by itself at its countdown's end.
class AppOpenScreen : public engine::Component {
  public:
    // Set by ScreenOf right after the component is added; Emit needs it, so it must be there
    // before Open.
    std::shared_ptr<MobileAdsCore> core;

    bool IsShowing() const { return canvas_ != nullptr; }

    // Builds the overlay and starts its countdown, returning false if the layout has no usable
    // close button. That check comes before any state, clock hold or pause is set, so a failure
    // only has the new canvas to remove.
    bool Open(std::shared_ptr<AppOpenAd::Events> events, float seconds, ViewerBehaviour viewer) {
        engine::GameObject* canvasObject =
            engine::GameObject::Create("App Open Ad Canvas", &transform());
        canvasObject->AddComponent<engine::Canvas>()->sortOrder = kOverlaySortOrder;
        engine::GameObject* root = engine::LoadLayout(kOverlayLayout, &canvasObject->transform());
        engine::Transform* close = root ? root->transform().Find("CloseButton") : nullptr;
        auto* button = close ? close->gameObject().GetComponent<engine::Button>() : nullptr;
        if (!button) {
            engine::DestroyImmediate(canvasObject);
            return false;
        }
        if (engine::Transform* title = root->transform().Find("Card/Title"))
            if (auto* text = title->gameObject().GetComponent<engine::Text>())
                text->text = "Welcome back!";
        if (engine::Transform* message = root->transform().Find("Card/Message"))
            if (auto* text = message->gameObject().GetComponent<engine::Text>())
                text->text = "Your runway is waiting. Tap to keep playing.";
        if (engine::Transform* countdown = root->transform().Find("Card/Countdown"))
            countdown_ = countdown->gameObject().GetComponent<engine::Text>();
        button->onClick.Add([this] { Close(); });
        // A tap on the card reports a click and leaves the ad open.
        if (auto* card = root->transform().Find("Card"))
            if (auto* cardButton = card->gameObject().GetComponent<engine::Button>())
                cardButton->onClick.Add([this] {
                    Emit([](const AppOpenAd::Events& e) {
                        if (e.onAdClicked) e.onAdClicked();
                    });
                });
        canvas_ = canvasObject;
        events_ = std::move(events);
        remaining_ = seconds;
        viewer_ = viewer;
        // Remembered so that Update skips the frame the ad opened in.
        openedFrame_ = engine::Time::frameCount;
        ShowCountdown();
        clockHold_.Hold();
        engine::Application::SendPause(true);
        // Opened, impression and paid go out in one task, which fixes their order. The payment is
        // 9000 millionths, or 0.009 dollars.
        Emit([](const AppOpenAd::Events& e) {
            if (e.onAdFullScreenContentOpened) e.onAdFullScreenContentOpened();
            if (e.onAdImpressionRecorded) e.onAdImpressionRecorded();
            if (e.onAdPaid) e.onAdPaid(AdValue{kAppOpenMicros, "USD"});
        });
        return true;
    }

    // Undoes what Open did: hides and destroys the canvas, releases the clock and resumes the app.
    // With no ad up it returns at once, so a repeated call sends no second resume or closed event.
    void Close() {
        if (!canvas_) return;
        canvas_->SetActive(false);
        engine::Destroy(canvas_.get());
        canvas_ = nullptr;
        clockHold_.Release();
        engine::Application::SendPause(false);
        Emit([](const AppOpenAd::Events& e) {
            if (e.onAdFullScreenContentClosed) e.onAdFullScreenContentClosed();
        });
    }

    void Update() override {
        if (!canvas_ || engine::Time::frameCount == openedFrame_) return;
        if (viewer_ == ViewerBehaviour::CloseEarly) {
            Close();
            return;
        }
        // Unscaled time is needed because the ad itself holds the game clock. In Manual mode the
        // ad stays up at zero until the player closes it.
        remaining_ -= engine::Time::unscaledDeltaTime;
        ShowCountdown();
        if (remaining_ <= 0 && viewer_ == ViewerBehaviour::WatchToEnd) Close();
    }

    // Covers the object being destroyed with an ad still up: the app gets the resume that Close
    // would have sent, but no closed event. After Close the canvas is null, so nothing is sent
    // twice.
    void OnDestroy() override {
        if (canvas_) engine::Application::SendPause(false);
    }

  private:
    // Posts the call to the SDK's queue along with a share of the handler table, so the ad may be
    // released before the task runs. Handlers are looked up when the task runs.
    void Emit(std::function<void(const AppOpenAd::Events&)> call) {
        core->Post(0, [events = events_, call = std::move(call)] {
            if (events) call(*events);
        });
    }
    void ShowCountdown() {
        if (!countdown_) return;
        // Rounds up, so 4.2 s left reads "Ad ends in 5" and the text goes blank only when the time
        // is over.
        int seconds = static_cast<int>(std::ceil(std::max(0.0f, remaining_)));
        countdown_->text = seconds > 0 ? engine::Str("Ad ends in ", seconds) : "";
    }

    engine::Ref<engine::GameObject> canvas_;
    engine::Ref<engine::Text> countdown_;
    std::shared_ptr<AppOpenAd::Events> events_;
    float remaining_ = 0;
    ViewerBehaviour viewer_ = ViewerBehaviour::Manual;
    int64_t openedFrame_ = 0;
    engine::TimeHold clockHold_{"full-screen ad"};
};

}  // namespace detail

namespace {

// Creates the overlay's host object on first use and keeps it across scene loads. It touches
// engine objects, so call it on the main thread.
detail::AppOpenScreen& ScreenOf(const std::shared_ptr<detail::MobileAdsCore>& core) {
    if (!core->screen) {
        engine::GameObject* object = engine::GameObject::Create("Mobile Ads");
        engine::DontDestroyOnLoad(object);
        core->screen = object->AddComponent<detail::AppOpenScreen>();
        core->screen->core = core;
    }
    return *core->screen;
}

}  // namespace

// [SECTION] AppOpenAd

AppOpenAd::AppOpenAd(std::shared_ptr<detail::MobileAdsCore> core, std::string unitId)
    : core_(std::move(core)), unitId_(std::move(unitId)), events_(std::make_shared<Events>()) {}

AppOpenAd::~AppOpenAd() = default;

// Replaces the contents of the shared table, not the pointer, so events already queued or an open
// overlay use the new handlers.
void AppOpenAd::SetEvents(Events events) {
    std::lock_guard guard(core_->lock);
    *events_ = std::move(events);
}

// Says only whether this ad is still unused. It stays true while another ad is on the screen,
// which Show checks for itself.
bool AppOpenAd::CanShowAd() const {
    return !shown_ && !destroyed_;
}

void AppOpenAd::Show() {
    auto fail = [this](const char* message) {
        engine::LogWarning("MobileAds: cannot show app-open ad ", unitId_, ": ", message);
        LoadAdError error{kNotReadyCode, message};
        core_->Post(0, [events = events_, error] {
            if (events->onAdFullScreenContentFailed) events->onAdFullScreenContentFailed(error);
        });
    };
    if (!CanShowAd()) return fail("the ad was shown or destroyed");
    detail::AppOpenScreen& screen = ScreenOf(core_);
    if (screen.IsShowing()) return fail("another ad is showing");
    float seconds;
    ViewerBehaviour viewer;
    {
        // The settings are copied and the lock released before Open, whose events go through Post
        // and would deadlock on it.
        std::lock_guard guard(core_->lock);
        seconds = core_->config.appOpenSeconds;
        viewer = core_->config.viewer;
    }
    // Set before Open, so an ad whose screen fails to build is used up as well. Being refused
    // because another ad is showing does not use it up.
    shown_ = true;
    if (!screen.Open(events_, seconds, viewer)) fail("the ad screen could not be built");
}

// Bars further shows and empties the handlers, so events still queued find empty slots. An overlay
// already up is not closed by this.
void AppOpenAd::Destroy() {
    destroyed_ = true;
    {
        std::lock_guard guard(core_->lock);
        *events_ = {};
    }
}

// [SECTION] NativeAd

NativeAd::NativeAd(std::shared_ptr<detail::MobileAdsCore> core, std::string unitId, int houseAd)
    : core_(std::move(core)),
      unitId_(std::move(unitId)),
      houseAd_(houseAd),
      onPaid_(std::make_shared<std::function<void(const AdValue&)>>()),
      onClicked_(std::make_shared<std::function<void()>>()) {}

NativeAd::~NativeAd() = default;

namespace {
const HouseAd& House(int index) {
    // With five entries, index 4 is the last ad and index 5 starts again at the first.
    return kHouseAds[index % kHouseAdCount];
}
}  // namespace

std::string NativeAd::GetHeadlineText() const {
    return House(houseAd_).headline;
}
std::string NativeAd::GetAdvertiserText() const {
    return House(houseAd_).advertiser;
}
std::string NativeAd::GetBodyText() const {
    return House(houseAd_).body;
}
std::string NativeAd::GetCallToActionText() const {
    return House(houseAd_).callToAction;
}
std::string NativeAd::GetStore() const {
    return "Play Store";
}
std::string NativeAd::GetPrice() const {
    return "Free";
}
std::string NativeAd::GetIconTexture() const {
    return House(houseAd_).icon;
}
std::string NativeAd::GetAdChoicesLogoTexture() const {
    return House(houseAd_).adChoices;
}
double NativeAd::GetStarRating() const {
    return 4.5;
}
std::string NativeAd::ToString() const {
    return engine::Str("NativeAd(", unitId_, ": ", House(houseAd_).headline, ")");
}

// The payment task reads the handler when it runs, so set it before registering the first part.
void NativeAd::SetPaidHandler(std::function<void(const AdValue&)> onPaid) {
    std::lock_guard guard(core_->lock);
    *onPaid_ = std::move(onPaid);
}

// Makes a part of the game's own view clickable, adding a Button if it has none. An ad that was
// destroyed, or an object without a BoxCollider, is refused and left unchanged. Register an object
// once, as each call adds another click listener.
bool NativeAd::RegisterPart(NativeAdPart, engine::GameObject& object) {
    if (destroyed_ || !object.GetComponent<engine::BoxCollider>()) return false;
    auto* button = object.GetComponent<engine::Button>();
    if (!button) button = object.AddComponent<engine::Button>();
    button->onClick.Add([core = core_, clicked = onClicked_] {
        core->Post(0, [clicked] {
            if (*clicked) (*clicked)();
        });
    });
    // The first part registered counts as the impression; later parts pay nothing more.
    if (!seen_) {
        seen_ = true;
        core_->Post(0, [paid = onPaid_] {
            if (*paid) (*paid)(AdValue{kNativeMicros, "USD"});
        });
    }
    return true;
}

// Buttons already wired keep their listeners, but the emptied handlers make their clicks do
// nothing.
void NativeAd::Destroy() {
    destroyed_ = true;
    std::lock_guard guard(core_->lock);
    *onPaid_ = {};
    *onClicked_ = {};
}

// [SECTION] NativeAdLoader

NativeAdLoader::NativeAdLoader(std::shared_ptr<detail::MobileAdsCore> core, std::string unitId)
    : core_(std::move(core)), unitId_(std::move(unitId)), events_(std::make_shared<Events>()) {}

// Ads loaded earlier report their clicks through this same table, so new handlers apply to them
// too.
void NativeAdLoader::SetEvents(Events events) {
    std::lock_guard guard(core_->lock);
    *events_ = std::move(events);
}

void NativeAdLoader::LoadAd() {
    double latency;
    {
        std::lock_guard guard(core_->lock);
        latency = core_->config.loadLatencySeconds;
    }
    // The task keeps the loader alive until the outcome is delivered, which requires the loader to
    // be owned by a shared pointer.
    core_->Post(latency, [self = shared_from_this()] {
        std::shared_ptr<detail::MobileAdsCore> core = self->core_;
        bool filled;
        int house = 0;
        bool ready;
        {
            std::lock_guard guard(core->lock);
            // Readiness is judged when the latency is over, not when the load was asked for. With
            // 0.5 s to initialise and 1 s to load, a load requested right after Initialize finds
            // the SDK ready.
            ready = core->initialized;
            filled = core->FillsLocked();
            if (filled) house = core->nextHouseAd++;
        }
        if (!filled) {
            LoadAdError error;
            error.code = ready ? kNoFillCode : kNotReadyCode;
            error.message = ready ? "No fill." : "The SDK is not initialised.";
            if (self->events_->onAdFailedToLoad) self->events_->onAdFailedToLoad(error);
            return;
        }
        // Clicks on the ad are forwarded to the loader's handlers. The ad holds that table, not
        // the loader, so the loader may go first.
        auto ad = std::make_shared<NativeAd>(core, self->unitId_, house);
        *ad->onClicked_ = [events = self->events_] {
            if (events->onNativeAdClicked) events->onNativeAdClicked();
        };
        if (self->events_->onNativeAdLoaded) self->events_->onNativeAdLoaded(ad);
    });
}

// [SECTION] MobileAds

MobileAds::MobileAds()
    : ownQueue_(std::make_unique<engine::WorkerQueue>()),
      core_(std::make_shared<detail::MobileAdsCore>(*ownQueue_)) {}

// The queue is used up to the destructor's Stop, so it must outlive the service.
MobileAds::MobileAds(engine::WorkerQueue& queue)
    : core_(std::make_shared<detail::MobileAdsCore>(queue)) {}

MobileAds::~MobileAds() {
    core_->Stop();
    if (core_->screen) engine::Destroy(&core_->screen->gameObject());
}

// The first call's config and seed are kept; a later call's are ignored. A later call still gets
// its own completion callback, after the latency of the first config.
void MobileAds::Initialize(MobileAdsConfig config,
                           std::function<void(const InitializationStatus*)> onComplete) {
    uint64_t seed =
        config.seed ? *config.seed : static_cast<uint64_t>(engine::Random::Range(0, INT_MAX));
    double latency;
    {
        std::lock_guard guard(core_->lock);
        if (!core_->initializing) {
            core_->initializing = true;
            // A rate of 1.5 becomes 1 and -0.2 becomes 0.
            config.fillRate = std::clamp(config.fillRate, 0.0f, 1.0f);
            core_->config = std::move(config);
            core_->rng.seed(seed);
        }
        latency = core_->config.initLatencySeconds;
    }
    detail::MobileAdsCore* core = core_.get();
    core_->Post(latency, [core, done = std::move(onComplete)] {
        bool failed;
        {
            std::lock_guard guard(core->lock);
            failed = core->config.failInitialization;
            core->initialized = !failed;
        }
        if (!done) return;
        if (failed) {
            // A null status tells the caller that initialisation failed.
            done(nullptr);
            return;
        }
        // The status lives on the task's stack, so its pointer is valid only during the callback.
        InitializationStatus status{{{"HouseMobileAds", true, "house ads"},
                                     {"HouseMediationBridge", true, "mediation bridge"}}};
        done(&status);
    });
}

bool MobileAds::IsInitialized() const {
    std::lock_guard guard(core_->lock);
    return core_->initialized;
}

// The callback gets either an ad and a null error, or a null ad and an error that lasts only for
// the call. It runs on the SDK's queue, once the load latency has passed.
void MobileAds::LoadAppOpenAd(
    const std::string& unitId,
    std::function<void(std::shared_ptr<AppOpenAd>, const LoadAdError*)> onLoaded) {
    double latency;
    {
        std::lock_guard guard(core_->lock);
        latency = core_->config.loadLatencySeconds;
    }
    std::shared_ptr<detail::MobileAdsCore> core = core_;
    core_->Post(latency, [core, unitId, done = std::move(onLoaded)] {
        bool filled, ready;
        {
            std::lock_guard guard(core->lock);
            ready = core->initialized;
            filled = core->FillsLocked();
        }
        if (!done) return;
        if (!filled) {
            LoadAdError error;
            error.code = ready ? kNoFillCode : kNotReadyCode;
            error.message = ready ? "No fill." : "The SDK is not initialised.";
            done(nullptr, &error);
            return;
        }
        done(std::make_shared<AppOpenAd>(core, unitId), nullptr);
    });
}

// Loaders must be made by make_shared, since LoadAd calls shared_from_this.
std::shared_ptr<NativeAdLoader> MobileAds::CreateNativeAdLoader(const std::string& unitId) {
    return std::make_shared<NativeAdLoader>(core_, unitId);
}

}  // namespace sdk
