/*
 * Plays the part of an ad network locally, with simulated load times, fill rate and revenue and
 * with ads that show the game's own topics. Calls change a core guarded by a mutex and post timed
 * tasks to a worker queue; results and events come back on that queue's thread. Everything drawn
 * belongs to a screen component on the main thread, which reads the core's state each frame and
 * reports impressions, clicks and rewards through the same queue. Initialize must have finished
 * before loads or views are accepted, and a full-screen ad must be loaded before it is shown.
 */
#include "sdk/ads/ad_service.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/check.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/time_holds.h"
#include "engine/platform/worker_queue.h"
#include "engine/ui/ui.h"

namespace sdk {

std::string_view AdFormatName(AdFormat format) {
    switch (format) {
        case AdFormat::Interstitial:
            return "INTER";
        case AdFormat::Rewarded:
            return "REWARDED";
        case AdFormat::Banner:
            return "BANNER";
        case AdFormat::MRec:
            return "MREC";
        case AdFormat::AppOpen:
            return "APPOPEN";
    }
    // Reached by a value outside the enumerators; with no default label, a compiler can still warn
    // when a new format is left out above.
    return "UNKNOWN";
}

namespace detail {

namespace {

// Above every canvas of the game: views over the game's screens, full-screen ads over views.
constexpr int kViewSortOrder = 31000;
constexpr int kOverlaySortOrder = 32000;
constexpr const char* kOverlayLayout = "Layouts/AdOverlay.json";
constexpr const char* kViewLayout = "Layouts/AdBanner.json";
constexpr engine::Vec2 kBannerSize{1080, 160};
constexpr engine::Vec2 kMRecSize{900, 750};
// A rewarded ad longer than this offers its close button (without the reward) after it.
constexpr float kRewardedCloseAfterSeconds = 5;

// What one impression of each format pays, by AdFormat.
constexpr double kRevenue[] = {0.012, 0.025, 0.0008, 0.002, 0.009};
constexpr const char* kNetworkName = "Local Test Network";

// What the house network shows: the game's own topics, each with a line of its own.
struct HouseCreative {
    const char* picture;
    // Title of a full-screen ad, and the one line an MREC shows.
    const char* headline;
    // Body of a full-screen ad, and the one line a banner shows.
    const char* message;
};
constexpr HouseCreative kCreatives[] = {
    {"Sprites/Topics/gala.png", "Gala Night", "Shine on the runway in your grandest gown!"},
    {"Sprites/Topics/ballet.png", "Ballet Dreams", "Tutus and ribbons: dress up and take a bow."},
    {"Sprites/Topics/beach.png", "Summer Beach", "Sun hats on! A new battle waits by the sea."},
    {"Sprites/Topics/candy.png", "Candy Couture", "The sweetest looks in town. Can you win?"},
    {"Sprites/Topics/disco.png", "Disco Fever", "Sparkle under the lights and claim the crown."},
};
constexpr size_t kCreativeCount = std::size(kCreatives);
// The picture's size on a full-screen card, on an MREC and on a banner (16:9 like the pictures).
constexpr engine::Vec2 kCardPicture{640, 360};
constexpr engine::Vec2 kMRecPicture{720, 405};
// The banner's 160 leaves room for a height of 120, and 120 * 16 / 9 is about 213.
constexpr engine::Vec2 kBannerPicture{213, 120};

// Sets the text of the Text on `node`'s child at `path`, when there is one.
void SetText(engine::GameObject& node, const char* path, const std::string& text) {
    if (engine::Transform* t = node.transform().Find(path))
        if (auto* label = t->gameObject().GetComponent<engine::Text>()) label->text = text;
}

// An image child named "Picture" of `parent` showing `sprite` at `size`.
void AddPicture(engine::GameObject& parent, const char* sprite, engine::Vec2 size) {
    engine::GameObject* picture = engine::GameObject::Create("Picture", &parent.transform());
    picture->AddComponent<engine::UINode>()->size = size;
    auto* image = picture->AddComponent<engine::Image>();
    image->sprite = sprite;
    // Lets taps pass through the picture to the button it lies on.
    image->raycastTarget = false;
}

// Used inside CATWALK_ASSERT alone, so a build that compiles assertions out would otherwise warn
// that it is unused.
[[maybe_unused]] bool IsFullscreen(AdFormat format) {
    return format == AdFormat::Interstitial || format == AdFormat::Rewarded ||
           format == AdFormat::AppOpen;
}

// kRevenue is indexed by the enum's value, so the table has to keep the order of AdFormat and gain
// an entry with each new format.
AdInfo MakeInfo(AdFormat format, const std::string& unitId, const std::string& placement) {
    return AdInfo{unitId,     format, kNetworkName, placement, kRevenue[static_cast<int>(format)],
                  "estimated"};
}

// A full-screen unit goes from Idle to Loading in Load, then to Ready, or back to Idle without a
// fill; showing it spends it and returns it to Idle. A view stays Loading through its retries and
// keeps Ready once it has filled.
enum class LoadState { Idle, Loading, Ready };

// What the app asked of a view and how far its load is. The drawn node is kept apart, in AdScreen,
// and follows this state in RefreshViews.
struct ViewState {
    AdFormat format = AdFormat::Banner;
    ViewPosition position = ViewPosition::BottomCenter;
    std::optional<engine::Vec2> point;  // a custom centre, in place of `position`
    bool shown = false;
    LoadState load = LoadState::Idle;
    bool seen = false;  // this load's impression was counted
};

}  // namespace

class AdScreen;

// [SECTION] Core: the state shared by the service, its thread and its screen

struct AdServiceCore {
    // The SDK's thread: the service's own queue or the one it was given. Not touched once
    // `stopping` is set, as the queue may be gone by then.
    engine::WorkerQueue* queue;
    // Guards `stopping` and the fields from `config` to `views`, which the main thread and the
    // SDK's thread share. It is not recursive: methods ending in Locked expect it held, and the
    // others here take it themselves.
    mutable std::mutex lock;
    bool stopping = false;

    AdServiceConfig config;
    // Set by the first Initialize and left set, so it also refuses calls made after start-up;
    // `initialized` follows later, on the SDK's thread.
    bool initializing = false;
    bool initialized = false;
    std::mt19937_64 rng;
    AdEvents events[EnumCount(AdFormat{})];
    // Keyed by format and id, so one id may serve two full-screen formats. Views are keyed by id
    // alone, so a banner and an MREC cannot share one.
    std::map<std::pair<AdFormat, std::string>, LoadState> units;
    std::map<std::string, ViewState> views;

    // Main thread only.
    std::thread::id mainThread = std::this_thread::get_id();
    // Empty until ScreenOf creates the screen for the first view or full-screen ad.
    engine::Ref<AdScreen> screen;

    explicit AdServiceCore(engine::WorkerQueue& sdkQueue) : queue(&sdkQueue) {}

    // After this returns no task of the service runs: later posts are refused, the pending ones
    // are dropped and a running one has ended. Not from one of the service's events (the queue
    // asserts: the event would wait for itself).
    void Stop() {
        {
            // The lock is released before Cancel, which waits for a running task; that task may
            // itself need the lock to finish.
            std::lock_guard guard(lock);
            stopping = true;
        }
        queue->Cancel(this);
    }

    // Runs `task` on the SDK's thread after `seconds`. Lock held.
    void PostLocked(double seconds, std::function<void()> task) {
        if (stopping) return;
        // `this` is the owner tag under which Stop cancels whatever is still queued.
        queue->PostAfter(std::chrono::duration<double>(seconds), std::move(task), this);
    }

    // Hands the events of `format` to `call` on the SDK's thread, in order with every other
    // event. Lock held.
    void EmitLocked(AdFormat format, std::function<void(const AdEvents&)> call) {
        // The handlers are copied when the event is delivered, not when it is emitted, so a
        // SetEvents in between takes effect. They run without the lock, which lets a handler call
        // back into the service, for example to load the next ad.
        PostLocked(0, [this, format, call = std::move(call)] {
            AdEvents current;
            {
                std::lock_guard guard(lock);
                current = events[static_cast<int>(format)];
            }
            call(current);
        });
    }
    // For callers that do not hold the lock; with it held, use EmitLocked, or the thread blocks on
    // itself.
    void Emit(AdFormat format, std::function<void(const AdEvents&)> call) {
        std::lock_guard guard(lock);
        EmitLocked(format, std::move(call));
    }

    // One fill draw. Lock held.
    bool FillsLocked() {
        // The draw lies between 0 and 1, so a rate of 0.25 fills about one load in four and a rate
        // of 0 fills none.
        return std::uniform_real_distribution<float>(0, 1)(rng) < config.fillRate;
    }

    // SDK thread: the load of a full-screen unit is over.
    void FinishLoad(AdFormat format, const std::string& unitId) {
        std::lock_guard guard(lock);
        auto unit = units.find({format, unitId});
        // Goes on only for a unit that is still waiting for this load.
        if (unit == units.end() || unit->second != LoadState::Loading) return;
        if (FillsLocked()) {
            // Set before the event is queued, so IsReady already answers true when onLoaded runs,
            // unless the ad has been shown by then.
            unit->second = LoadState::Ready;
            EmitLocked(format, [info = MakeInfo(format, unitId, {})](const AdEvents& e) {
                if (e.onLoaded) e.onLoaded(info);
            });
        } else {
            // Back to Idle with no retry of its own: the app has to call Load again.
            unit->second = LoadState::Idle;
            EmitLocked(format, [unitId](const AdEvents& e) {
                if (e.onLoadFailed)
                    e.onLoadFailed(unitId, AdError{kErrorNoFill, "No fill",
                                                   "waterfall: house network: no fill"});
            });
        }
    }

    // Starts loading a view after `seconds`. Lock held.
    void LoadViewLocked(const std::string& unitId, double seconds) {
        // Both callers have made or found the entry already, so the lookup does not add a view
        // here.
        views[unitId].load = LoadState::Loading;
        PostLocked(seconds, [this, unitId] { FinishViewLoad(unitId); });
    }

    // SDK thread: a view's load is over; one that did not fill tries again later.
    void FinishViewLoad(const std::string& unitId) {
        std::lock_guard guard(lock);
        auto view = views.find(unitId);
        if (view == views.end()) return;
        AdFormat format = view->second.format;
        if (FillsLocked()) {
            view->second.load = LoadState::Ready;
            // A new load may be counted as an impression once more.
            view->second.seen = false;
            EmitLocked(format, [info = MakeInfo(format, unitId, {})](const AdEvents& e) {
                if (e.onLoaded) e.onLoaded(info);
            });
        } else {
            EmitLocked(format, [unitId](const AdEvents& e) {
                if (e.onLoadFailed) e.onLoadFailed(unitId, AdError{kErrorNoFill, "No fill", ""});
            });
            // The view returns to Loading and draws again after the delay, until a draw fills or
            // Stop refuses the post.
            LoadViewLocked(unitId, config.viewRetrySeconds);
        }
    }
};

namespace {

// The main thread is taken to be the one that constructed the core, so the service has to be
// created there as well.
void AssertMainThread(const AdServiceCore& core) {
    CATWALK_ASSERT(
        core.mainThread == std::this_thread::get_id(),
        "AdService: make the screen calls (Initialize, Show, the view calls) on the main "
        "thread");
}

}  // namespace

// [SECTION] Screen: the overlay and the views, on the main thread

// Lives on the service's own object, kept across scene loads; its canvases are children.
class AdScreen : public engine::Component {
  public:
    // Shared ownership, because the service's destructor destroys the screen's object with a
    // deferred Destroy: the core must last until this component is really gone.
    std::shared_ptr<AdServiceCore> core;

    bool IsShowing() const { return showing_.has_value(); }

    // Builds the overlay of a full-screen ad; false when its layout cannot be built.
    bool Open(const AdInfo& info, float seconds, ViewerBehaviour viewer) {
        engine::GameObject* canvasObject =
            engine::GameObject::Create("Ad Overlay Canvas", &transform());
        canvasObject->AddComponent<engine::Canvas>()->sortOrder = kOverlaySortOrder;
        engine::GameObject* root = engine::LoadLayout(kOverlayLayout, &canvasObject->transform());
        engine::Transform* close = root ? root->transform().Find("CloseButton") : nullptr;
        engine::Transform* card = root ? root->transform().Find("Card") : nullptr;
        engine::Transform* title = root ? root->transform().Find("Card/Title") : nullptr;
        engine::Transform* countdown = root ? root->transform().Find("Card/Countdown") : nullptr;
        auto* closeButton = close ? close->gameObject().GetComponent<engine::Button>() : nullptr;
        auto* cardButton = card ? card->gameObject().GetComponent<engine::Button>() : nullptr;
        auto* titleText = title ? title->gameObject().GetComponent<engine::Text>() : nullptr;
        auto* countdownText =
            countdown ? countdown->gameObject().GetComponent<engine::Text>() : nullptr;
        // Checked before any state changes: a failure removes the half-built canvas and leaves no
        // ad showing, no clock hold and no pause behind. Show then reports it as a display error.
        if (!closeButton || !cardButton || !titleText || !countdownText) {
            if (root) {
                engine::LogError("AdService: ", kOverlayLayout,
                                 " lacks CloseButton, Card, Card/Title or Card/Countdown");
            }
            engine::DestroyImmediate(canvasObject);
            return false;
        }

        // A house ad of the game's own: one of its topics, in turn.
        const HouseCreative& creative = kCreatives[nextCreative_++ % kCreativeCount];
        titleText->text = creative.headline;
        // The picture takes the badge's place on the card, so it is positioned from the badge,
        // which is merely switched off.
        if (engine::Transform* badge = card->Find("Badge")) {
            badge->gameObject().SetActive(false);
            AddPicture(card->gameObject(), creative.picture, kCardPicture);
            if (engine::Transform* picture = card->Find("Picture"))
                picture->localPosition = badge->localPosition;
        }
        SetText(card->gameObject(), "Message", creative.message);
        if (engine::Transform* message = card->Find("Message")) message->localPosition.y = -250;
        closeButton->onClick.Add([this] { Close(); });
        // A tap on the card reports a click and leaves the ad open.
        cardButton->onClick.Add([this, info] {
            core->Emit(info.format, [info](const AdEvents& e) {
                if (e.onClicked) e.onClicked(info);
            });
        });
        // A rewarded ad can be closed once it has paid, or after a while without its reward.
        close->gameObject().SetActive(info.format != AdFormat::Rewarded);
        // The run's length is passed twice, as the time remaining and as the whole; openedFrame
        // takes the current frame from its default.
        showing_ = Fullscreen{
            info, seconds, seconds, viewer, canvasObject, countdownText, &close->gameObject()};
        ShowCountdown();

        // Stops the game's clock while the ad is up; Close releases it. The countdown runs on
        // unscaled time for this reason.
        clockHold_.Hold();
        // Sent before the lock is taken, so that a pause handler calling the service does not
        // block on it.
        engine::Application::SendPause(true);
        std::lock_guard guard(core->lock);
        // Both events travel in one task, so no other event comes between them and they use the
        // same set of handlers.
        core->EmitLocked(info.format, [info](const AdEvents& e) {
            if (e.onDisplayed) e.onDisplayed(info);
            if (e.onRevenuePaid) e.onRevenuePaid(info);
        });
        return true;
    }

    // Ends the ad, whether from its button or from Update; a second call finds nothing showing and
    // returns. The state is moved out and cleared first, so by the time the app is resumed
    // IsShowing is already false and another ad may open.
    void Close() {
        if (!showing_) return;
        Fullscreen ad = std::move(*showing_);
        showing_.reset();
        // Deferred: the close button's own tap may be what runs this.
        if (ad.canvas) {
            // Hides the ad at once, as the deferred Destroy leaves the object in place for a
            // while.
            ad.canvas->SetActive(false);
            engine::Destroy(ad.canvas);
        }
        clockHold_.Release();
        engine::Application::SendPause(false);
        // Queued after any reward event of this ad, so onRewardReceived arrives before onHidden. A
        // rewarded ad closed early brings onHidden alone.
        core->Emit(ad.info.format, [info = ad.info](const AdEvents& e) {
            if (e.onHidden) e.onHidden(info);
        });
    }

    void CreateView(const std::string& unitId, AdFormat format) {
        // One canvas serves all views and is made with the first of them.
        if (!viewCanvas_) {
            engine::GameObject* canvasObject =
                engine::GameObject::Create("Ad View Canvas", &transform());
            canvasObject->AddComponent<engine::Canvas>()->sortOrder = kViewSortOrder;
            viewCanvas_ = canvasObject;
        }
        engine::GameObject* node = engine::LoadLayout(kViewLayout, &viewCanvas_->transform());
        auto* ui = node ? node->GetComponent<engine::UINode>() : nullptr;
        auto* button = node ? node->GetComponent<engine::Button>() : nullptr;
        if (!ui || !button) {
            // The view stays empty: loads and events go on, nothing is drawn.
            if (node) {
                engine::LogError("AdService: ", kViewLayout, " needs a UINode and a Button");
                engine::DestroyImmediate(node);
            }
            return;
        }
        node->name = unitId;
        const bool mrec = format == AdFormat::MRec;
        ui->size = mrec ? kMRecSize : kBannerSize;
        const HouseCreative& creative = kCreatives[nextCreative_++ % kCreativeCount];
        AddPicture(*node, creative.picture, mrec ? kMRecPicture : kBannerPicture);
        SetText(*node, "Message", mrec ? creative.headline : creative.message);
        if (engine::Transform* message = node->transform().Find("Message")) {
            // The text box fits the space the picture leaves: below it on an MREC, to its right on
            // a banner.
            if (auto* messageNode = message->gameObject().GetComponent<engine::UINode>())
                messageNode->size = mrec ? engine::Vec2{800, 120} : engine::Vec2{680, 140};
        }
        button->onClick.Add([this, unitId, format] {
            core->Emit(format, [info = MakeInfo(format, unitId, {})](const AdEvents& e) {
                if (e.onClicked) e.onClicked(info);
            });
        });
        // Stays off until RefreshViews finds the view both asked for and loaded.
        node->SetActive(false);
        viewNodes_[unitId] = node;
    }

    // Answers from the node and not from the requested state, so it is false while a load is
    // pending and for a view whose layout could not be built.
    bool IsViewVisible(const std::string& unitId) const {
        auto node = viewNodes_.find(unitId);
        return node != viewNodes_.end() && node->second && node->second->activeSelf();
    }

    // Puts every view where its state says; counts the impression of a newly seen load.
    void RefreshViews() {
        // What the pass under the lock copies out for the pass that moves and switches nodes
        // without it.
        struct Placement {
            engine::Ref<engine::GameObject> node;
            ViewPosition position;
            std::optional<engine::Vec2> point;
            bool visible;
        };
        std::vector<Placement> placements;
        {
            std::lock_guard guard(core->lock);
            for (auto& [unitId, view] : core->views) {
                // The request and the load may come in either order; a view shown too early
                // appears in the first refresh after its load.
                bool visible = view.shown && view.load == LoadState::Ready;
                if (auto node = viewNodes_.find(unitId); node != viewNodes_.end())
                    placements.push_back({node->second, view.position, view.point, visible});
                // One impression per load: hiding the view and showing it again pays nothing more.
                // It does not depend on a node having been built.
                if (visible && !view.seen) {
                    view.seen = true;
                    core->EmitLocked(view.format,
                                     [info = MakeInfo(view.format, unitId, {})](const AdEvents& e) {
                                         if (e.onRevenuePaid) e.onRevenuePaid(info);
                                     });
                }
            }
        }
        // Outside the lock: switching nodes on and off runs their components' handlers.
        for (const Placement& placement : placements) {
            if (!placement.node) continue;
            // Place runs first because it also sets the pivot and lays out the children; a custom
            // point then replaces just the position.
            Place(*placement.node, placement.position);
            if (placement.point)
                placement.node->transform().localPosition = {placement.point->x, placement.point->y,
                                                             0};
            // This runs every frame, so the node is switched only when its state differs.
            if (placement.node->activeSelf() != placement.visible)
                placement.node->SetActive(placement.visible);
        }
    }

    void Update() override {
        // Loads end on the SDK's thread, which must not touch scene objects; checking each frame
        // brings their results to the screen.
        RefreshViews();
        if (!showing_) return;
        // This reference dies with Close, which clears showing_, so nothing may use it after that
        // call.
        Fullscreen& ad = *showing_;
        // The ad is on the screen for a whole frame before anything happens to it.
        if (engine::Time::frameCount == ad.openedFrame) return;
        // Closes before the run can complete, so a rewarded ad watched this way earns nothing.
        if (ad.viewer == ViewerBehaviour::CloseEarly) {
            Close();
            return;
        }
        // Unscaled, since the ad itself holds the game's clock.
        ad.remaining -= engine::Time::unscaledDeltaTime;
        // The difference is the time already watched: in an 8-second rewarded ad the button
        // appears when 3 seconds remain. Other formats have had the button on since Open, so the
        // test fails for them.
        if (ad.closeButton && !ad.closeButton->activeSelf() &&
            ad.seconds - ad.remaining >= kRewardedCloseAfterSeconds)
            ad.closeButton->SetActive(true);
        if (!ad.completed && ad.remaining <= 0) {
            // Marks the end of the run once, so the reward is sent a single time even if the ad
            // stays open for many frames.
            ad.completed = true;
            if (ad.info.format == AdFormat::Rewarded) {
                if (ad.closeButton) ad.closeButton->SetActive(true);
                core->Emit(ad.info.format, [info = ad.info](const AdEvents& e) {
                    if (e.onRewardReceived) e.onRewardReceived(info, AdReward{"Reward", 1});
                });
            }
        }
        ShowCountdown();
        // A Manual viewer leaves the finished ad up until its button is tapped.
        if (ad.completed && ad.viewer == ViewerBehaviour::WatchToEnd) Close();
    }

    // An ad cut off by the service going away still gives the app its focus back (and its
    // clock: the hold dies with this component).
    void OnDestroy() override {
        if (showing_) engine::Application::SendPause(false);
    }

  private:
    // The one full-screen ad on the screen. Open fills it by position, so the order of the first
    // seven fields has to match the list there.
    struct Fullscreen {
        AdInfo info;
        float remaining = 0;
        float seconds = 0;  // the whole run
        ViewerBehaviour viewer = ViewerBehaviour::Manual;
        engine::Ref<engine::GameObject> canvas;
        engine::Ref<engine::Text> countdown;
        engine::Ref<engine::GameObject> closeButton;
        // Lets Update skip the frame in which the ad was opened.
        int64_t openedFrame = engine::Time::frameCount;
        bool completed = false;
    };

    // Needs an ad in showing_; Open and Update call it with one present.
    void ShowCountdown() {
        Fullscreen& ad = *showing_;
        if (!ad.countdown) return;
        // Rounded up, so 2.3 seconds left reads 3, and 1 stays until the run is over.
        int seconds = static_cast<int>(std::ceil(std::max(0.0f, ad.remaining)));
        bool rewarded = ad.info.format == AdFormat::Rewarded;
        if (ad.completed)
            ad.countdown->text = rewarded ? "Reward earned!" : "";
        else
            ad.countdown->text = engine::Str(rewarded ? "Reward in " : "Ad ends in ", seconds);
    }

    // Rows top, centre, bottom and columns left, centre, right of the canvas.
    static void Place(engine::GameObject& node, ViewPosition position) {
        // Splits the enum's value into column and row, so ViewPosition has to list its places row
        // by row from the top left. Value 7 gives column 1 and row 2: x = 0 and y = minus half the
        // canvas height, the bottom centre.
        int index = static_cast<int>(position);
        float column = static_cast<float>(index % 3), row = static_cast<float>(index / 3);
        node.transform().localPosition = {(column - 1) * engine::kCanvasWidth / 2,
                                          (1 - row) * engine::kCanvasHeight / 2, 0};
        auto* ui = node.GetComponent<engine::UINode>();
        if (!ui) return;
        // Puts the pivot on the side that touches the canvas edge, so the view lies inside it: the
        // bottom row gets a pivot y of 0 and extends upwards.
        ui->pivot = {column * 0.5f, 1 - row * 0.5f};
        // The children are placed from the pivot, which sits on the view's edge or corner: the
        // badge in the upper-left corner, the message filling the rest, both from the centre.
        const engine::Vec2 centre{(0.5f - ui->pivot.x) * ui->size.x,
                                  (0.5f - ui->pivot.y) * ui->size.y};
        // For a 1080 x 160 banner at the bottom centre the pivot is (0.5, 0) and the centre (0,
        // 80); the badge then lands at (-480, 115), the picture at (-300, 80) and the message at
        // (180, 80).
        if (engine::Transform* badge = node.transform().Find("Badge"))
            badge->localPosition = {centre.x - ui->size.x / 2 + 60, centre.y + ui->size.y / 2 - 45,
                                    0};
        // Told by height, as the node does not carry its format: 750 is above the banner's 160.
        const bool mrec = ui->size.y > kBannerSize.y;
        if (engine::Transform* picture = node.transform().Find("Picture"))
            picture->localPosition = mrec ? engine::Vec3{centre.x, centre.y + 95, 0}
                                          : engine::Vec3{centre.x - 300, centre.y, 0};
        if (engine::Transform* message = node.transform().Find("Message"))
            message->localPosition = mrec ? engine::Vec3{centre.x, centre.y - 250, 0}
                                          : engine::Vec3{centre.x + 180, centre.y, 0};
    }

    // Holds a value exactly while a full-screen ad is up; IsShowing and Update go by it.
    std::optional<Fullscreen> showing_;
    // Shared by full-screen ads and views, which take turns through the same list; after the fifth
    // creative it starts again at the first.
    size_t nextCreative_ = 0;
    engine::Ref<engine::GameObject> viewCanvas_;
    // By unit id, for the main thread alone and so outside the core's lock. A view whose layout
    // failed has no entry.
    std::map<std::string, engine::Ref<engine::GameObject>> viewNodes_;
    engine::TimeHold clockHold_{"full-screen ad"};
};

namespace {

// Creates the screen on first use and keeps it across scene loads. Its callers are on the main
// thread, where objects may be created.
AdScreen& ScreenOf(const std::shared_ptr<AdServiceCore>& core) {
    if (!core->screen) {
        engine::GameObject* object = engine::GameObject::Create("Ad Service");
        engine::DontDestroyOnLoad(object);
        core->screen = object->AddComponent<AdScreen>();
        // Set right after the component is added, since its Update takes the core's lock.
        core->screen->core = core;
    }
    return *core->screen;
}

}  // namespace

void CreateView(const std::shared_ptr<AdServiceCore>& core, AdFormat format,
                const std::string& unitId, ViewPosition position,
                std::optional<engine::Vec2> point = std::nullopt) {
    AssertMainThread(*core);
    {
        std::lock_guard guard(core->lock);
        // Refused with a log line and no event, unlike Load, which reports onLoadFailed. An id
        // that exists already keeps its present state.
        if (!core->initialized) {
            engine::LogWarning("AdService: view ", unitId, " created before initialisation");
            return;
        }
        if (core->views.contains(unitId)) {
            engine::LogWarning("AdService: view ", unitId, " exists already");
            return;
        }
        // `shown` starts false, so the view loads in the background and waits for ShowBanner.
        core->views[unitId] = ViewState{format, position, point};
        core->LoadViewLocked(unitId, core->config.loadLatencySeconds);
    }
    // Outside the lock, as building the node runs component code.
    ScreenOf(core).CreateView(unitId, format);
}

// Applies `change` to a view's state, then refreshes at once, so the screen and IsBannerVisible
// agree with it in the same frame. `change` runs with the lock held and must not call the service.
void ChangeView(const std::shared_ptr<AdServiceCore>& core, const std::string& unitId,
                const std::function<void(ViewState&)>& change) {
    AssertMainThread(*core);
    {
        std::lock_guard guard(core->lock);
        auto view = core->views.find(unitId);
        if (view == core->views.end()) {
            engine::LogWarning("AdService: no view ", unitId, " was created");
            return;
        }
        change(view->second);
    }
    ScreenOf(core).RefreshViews();
}

}  // namespace detail

// [SECTION] AdService

using detail::LoadState;

// The core is built from *ownQueue_, so ownQueue_ has to be declared before core_ in the class:
// members are initialised in that order.
AdService::AdService()
    : ownQueue_(std::make_unique<engine::WorkerQueue>()),
      core_(std::make_shared<detail::AdServiceCore>(*ownQueue_)) {}

// The queue stays the caller's and has to outlive the service, whose destructor cancels its tasks
// on it.
AdService::AdService(engine::WorkerQueue& queue)
    : core_(std::make_shared<detail::AdServiceCore>(queue)) {}

AdService::~AdService() {
    // Comes first: queued tasks hold plain pointers to the core, so none may be left when it is
    // released. Events the screen emits after this are refused.
    core_->Stop();
    if (core_->screen) engine::Destroy(&core_->screen->gameObject());
}

// Replaces the whole set for the format; a handler left empty in the new set is skipped.
void AdService::SetEvents(AdFormat format, AdEvents events) {
    std::lock_guard guard(core_->lock);
    core_->events[static_cast<int>(format)] = std::move(events);
}

void AdService::Initialize(AdServiceConfig config, std::function<void()> onInitialized) {
    detail::AssertMainThread(*core_);
    // Drawn outside the lock: engine::Random belongs to the main thread.
    uint64_t seed =
        config.seed ? *config.seed : static_cast<uint64_t>(engine::Random::Range(0, INT_MAX));
    std::lock_guard guard(core_->lock);
    if (core_->initializing) {
        engine::LogWarning("AdService: Initialize was called again; ignored");
        return;
    }
    core_->initializing = true;
    // The key itself stays out of every log.
    engine::Log("AdService: ", config.sdkKey.empty()
                                   ? "no SDK key is set (the house network needs none)"
                                   : "started with its SDK key");
    // Keeps a rate such as 1.5 or -1 within what the fill draw expects.
    config.fillRate = std::clamp(config.fillRate, 0.0f, 1.0f);
    // `config` is moved from here on; later reads go to core_->config.
    core_->config = std::move(config);
    core_->rng.seed(seed);
    detail::AdServiceCore* core = core_.get();
    // `done` runs on the SDK's thread and after the lock is released, so it may start loads but
    // has to leave the screen calls to the main thread.
    core_->PostLocked(core_->config.initLatencySeconds, [core, done = std::move(onInitialized)] {
        bool consent = false;
        {
            std::lock_guard inner(core->lock);
            core->initialized = true;
            consent = core->config.hasUserConsent;
        }
        engine::Log("AdService: initialised; personalised ads ", consent ? "on" : "off");
        if (done) done();
    });
}

bool AdService::IsInitialized() const {
    std::lock_guard guard(core_->lock);
    return core_->initialized;
}

void AdService::Load(AdFormat format, const std::string& unitId) {
    CATWALK_ASSERT(detail::IsFullscreen(format),
                   "AdService::Load: for fullscreen formats; a view loads when CreateBanner or "
                   "CreateMRec makes it");
    std::lock_guard guard(core_->lock);
    // The failure goes through the event queue like any other result, so the caller does not get
    // it inside this call.
    if (!core_->initialized) {
        core_->EmitLocked(format, [unitId](const AdEvents& e) {
            if (e.onLoadFailed)
                e.onLoadFailed(unitId, AdError{kErrorNotInitialized, "SDK not initialised", ""});
        });
        return;
    }
    // A unit asked for the first time is added here as Idle, the enum's zero value.
    LoadState& state = core_->units[{format, unitId}];
    // A repeated call while the unit is loading or ready changes nothing and sends no event.
    if (state != LoadState::Idle) return;
    state = LoadState::Loading;
    detail::AdServiceCore* core = core_.get();
    core_->PostLocked(core_->config.loadLatencySeconds,
                      [core, format, unitId] { core->FinishLoad(format, unitId); });
}

// Looks at full-screen units; views are tracked elsewhere, so their ids give false.
bool AdService::IsReady(AdFormat format, const std::string& unitId) const {
    std::lock_guard guard(core_->lock);
    auto unit = core_->units.find({format, unitId});
    return unit != core_->units.end() && unit->second == LoadState::Ready;
}

// Checks and spends the loaded ad under the lock, then opens the screen without it. An error code
// of 0 stands for success; any other ends in a warning and onDisplayFailed.
void AdService::Show(AdFormat format, const std::string& unitId, const std::string& placement) {
    CATWALK_ASSERT(detail::IsFullscreen(format), "AdService::Show: use ShowBanner for views");
    detail::AssertMainThread(*core_);
    AdInfo info = detail::MakeInfo(format, unitId, placement);
    AdError error;
    float seconds = 0;
    ViewerBehaviour viewer = ViewerBehaviour::Manual;
    {
        std::lock_guard guard(core_->lock);
        auto unit = core_->units.find({format, unitId});
        if (unit == core_->units.end() || unit->second != LoadState::Ready) {
            error = {kErrorNotReady, "no ad is loaded", ""};
        } else if (core_->screen && core_->screen->IsShowing()) {
            // The unit stays Ready, so this ad can be shown once the other has closed.
            error = {kErrorAdShowing, "another ad is showing", ""};
        } else if (core_->config.failShows) {
            unit->second = LoadState::Idle;
            error = {kErrorDisplay, "the ad failed to display", ""};
        } else {
            // Spent before the screen is built: even if Open fails, the unit needs a new Load.
            unit->second = LoadState::Idle;
            const AdServiceConfig& config = core_->config;
            seconds = format == AdFormat::Rewarded  ? config.rewardedSeconds
                      : format == AdFormat::AppOpen ? config.appOpenSeconds
                                                    : config.interstitialSeconds;
            viewer = format == AdFormat::Rewarded && config.rewardedViewer ? *config.rewardedViewer
                                                                           : config.viewer;
        }
    }
    // Open takes the lock itself to send its events, so it has to run after the block above has
    // released it.
    if (error.code == 0 && !detail::ScreenOf(core_).Open(info, seconds, viewer))
        error = {kErrorDisplay, "the ad screen could not be built", ""};
    if (error.code == 0) return;
    engine::LogWarning("AdService: cannot show ", unitId, ": ", error.message);
    core_->Emit(format, [info, error](const AdEvents& e) {
        if (e.onDisplayFailed) e.onDisplayFailed(info, error);
    });
}

bool AdService::IsShowingFullscreenAd() const {
    return core_->screen && core_->screen->IsShowing();
}

void AdService::CreateBanner(const std::string& unitId, ViewPosition position) {
    detail::CreateView(core_, AdFormat::Banner, unitId, position);
}

void AdService::CreateMRec(const std::string& unitId, ViewPosition position) {
    detail::CreateView(core_, AdFormat::MRec, unitId, position);
}

// Works for an MREC too, as views are found by id alone. Called before the load ends, it is
// remembered and takes effect when the view is ready.
void AdService::ShowBanner(const std::string& unitId) {
    detail::ChangeView(core_, unitId, [](detail::ViewState& view) { view.shown = true; });
}

// The load is kept, so showing the view again needs no wait and counts no new impression.
void AdService::HideBanner(const std::string& unitId) {
    detail::ChangeView(core_, unitId, [](detail::ViewState& view) { view.shown = false; });
}

// Center gives the view a pivot in its middle, which makes (x, y) the place of its centre on the
// canvas.
void AdService::CreateMRec(const std::string& unitId, float x, float y) {
    detail::CreateView(core_, AdFormat::MRec, unitId, ViewPosition::Center, engine::Vec2{x, y});
}

void AdService::SetBannerPosition(const std::string& unitId, ViewPosition position) {
    detail::ChangeView(core_, unitId,
                       [position](detail::ViewState& view) { view.position = position; });
}

bool AdService::IsBannerVisible(const std::string& unitId) const {
    return core_->screen && core_->screen->IsViewVisible(unitId);
}

}  // namespace sdk
