#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/assets.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/core/time.h"
#include "engine/testing/harness.h"
#include "zelk/services/asset_reference.h"
#include "zelk/services/main_thread_dispatcher.h"
#include "zelk/services/notification_center.h"
#include "zelk/services/singleton.h"

namespace zelk {
namespace {

using engine::GameObject;
using engine::Ref;

// Counts its Start calls into a counter the test owns (the component may be gone by then).
struct Probe : engine::Component {
    int* starts = nullptr;
    void Start() override {
        if (starts) ++*starts;
    }
};

struct Tracker : SingletonComponent<Tracker> {
    static constexpr const char* kClassName = "Tracker";
    static constexpr bool kCreateOnDemand = true;
    static inline int registeredAwakes = 0;
    void Awake() override {
        SingletonComponent::Awake();
        if (IsRegistered()) ++registeredAwakes;
    }
};

struct Keeper : SingletonComponent<Keeper> {
    static constexpr const char* kClassName = "Keeper";
    static constexpr bool kCreateOnDemand = true;
};

struct Loading : SingletonManager<Loading> {
    static constexpr const char* kClassName = "Loading";
    static constexpr bool kCreateOnDemand = true;
    engine::Routine Loader() override {
        co_await engine::Wait(0.5f);
        OnFinished();
    }
};

struct Checker : SpawnedSingleton<Checker> {
    static constexpr const char* kClassName = "Checker";
    static constexpr bool kCreateOnDemand = true;
    int loads = 0;
    engine::Routine Loader() override {
        ++loads;
        co_await engine::WaitUntil([] { return false; });
    }
};

// Records what reached its two handlers, and on which thread.
struct Listener : engine::Component, NotificationObserver {
    std::vector<std::string> received;
    Notification last;
    std::thread::id thread;
    bool HandleNotification(std::string_view handler, const Notification& n) override {
        static constexpr NotificationHandler<Listener> kHandlers[] = {
            {"OnAdsManagerReady", &Listener::OnAdsManagerReady},
            {"OnRewarded", &Listener::OnRewarded}};
        return CallNotificationHandler(*this, kHandlers, handler, n);
    }
    void OnAdsManagerReady(const Notification& n) { Record("ready", n); }
    void OnRewarded(const Notification& n) {
        Record("rewarded " + std::to_string(std::any_cast<int>(n.data)), n);
    }
    void Record(std::string what, const Notification& n) {
        received.push_back(std::move(what));
        last = n;
        thread = std::this_thread::get_id();
    }
};

// A second observer kind on the same object, with only one of the handlers.
struct ReadyEcho : engine::Component, NotificationObserver {
    int calls = 0;
    bool HandleNotification(std::string_view handler, const Notification&) override {
        if (handler != "OnAdsManagerReady") return false;
        ++calls;
        return true;
    }
};

using Strings = std::vector<std::string>;

class UtilitiesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        h.Boot([](engine::Scene&) {});
    }
    // The dispatcher's queue outlives the engine: run what a test left in it while its
    // objects still exist.
    void TearDown() override {
        MainThreadDispatcher::Instance();
        h.Step();
    }

    bool HasLine(const std::string& text) {
        auto lines = h.log().Lines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const engine::LogLine& line) { return line.text == text; });
    }

    // Steps frames until `done` holds while another thread works; false after 10 real seconds
    // (a guard against a hang, not a measure of speed).
    bool StepUntil(const std::function<bool()>& done) {
        auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > giveUp) return false;
            h.Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    template <class T>
    T* Spawn(const std::string& name) {
        return GameObject::Create(name)->AddComponent<T>();
    }

    engine::testing::Harness h;
};

// [SECTION] Singletons

TEST_F(UtilitiesTest, DuplicateSingletonRetiresItsWholeObjectButDuplicateDispatcherOnlyItself) {
    Tracker::registeredAwakes = 0;
    Tracker& tracker = Tracker::Instance();
    MainThreadDispatcher& dispatcher = MainThreadDispatcher::Instance();
    EXPECT_EQ(tracker.name(), "Tracker");
    EXPECT_EQ(dispatcher.name(), "Main Thread Dispatcher");
    EXPECT_EQ(&Tracker::Instance(), &tracker);

    int starts = 0;
    GameObject* twin = GameObject::Create("Twin");
    twin->AddComponent<Probe>()->starts = &starts;
    twin->AddComponent<Tracker>();
    GameObject* host = GameObject::Create("Host");
    host->AddComponent<Probe>()->starts = &starts;
    Ref<engine::Component> secondDispatcher = host->AddComponent<MainThreadDispatcher>();
    Ref<GameObject> twinRef = twin, hostRef = host;
    h.Step();

    EXPECT_FALSE(twinRef);
    EXPECT_TRUE(hostRef);
    EXPECT_FALSE(secondDispatcher);
    EXPECT_EQ(starts, 1) << "only the host's probe may start";
    EXPECT_EQ(Tracker::registeredAwakes, 1);
    EXPECT_EQ(&Tracker::Instance(), &tracker);
    EXPECT_EQ(&MainThreadDispatcher::Instance(), &dispatcher);

    Ref<Tracker> old = &tracker;
    engine::DestroyImmediate(&tracker.gameObject());
    EXPECT_FALSE(old);
    EXPECT_TRUE(Tracker::Instance().IsAlive());
    EXPECT_EQ(Tracker::registeredAwakes, 2);
}

TEST_F(UtilitiesTest, SingletonsSurviveSceneLoadsAsTheirFlagSays) {
    GameObject* kept = GameObject::Create("Kept");
    kept->SetActive(false);  // the flag is read in Awake
    kept->AddComponent<Keeper>()->dontDestroyOnLoad = true;
    kept->SetActive(true);
    Ref<Keeper> keeper = kept->GetComponent<Keeper>();
    Ref<Tracker> tracker = &Tracker::Instance();  // default: stays with its scene
    Ref<Checker> checker = &Checker::Instance();  // spawned default: kept
    Ref<MainThreadDispatcher> dispatcher = &MainThreadDispatcher::Instance();
    Ref<NotificationCenter> center = &NotificationCenter::DefaultCenter();

    h.Boot(0);

    EXPECT_TRUE(keeper);
    EXPECT_FALSE(tracker);
    EXPECT_TRUE(checker);
    EXPECT_TRUE(dispatcher);
    EXPECT_TRUE(center);
    EXPECT_EQ(&NotificationCenter::DefaultCenter(), center.get());
}

TEST_F(UtilitiesTest, SingletonManagerGoesIdleStartingFinishedOnce) {
    using Status = Loading::ManagerStatus;
    Loading& manager = Loading::Instance();
    EXPECT_EQ(manager.GetManagerStatus(), Status::Idle);

    h.Step();
    EXPECT_EQ(manager.GetManagerStatus(), Status::Starting);
    EXPECT_TRUE(HasLine("Loading is starting..."));

    h.RunFor(0.6);
    EXPECT_EQ(manager.GetManagerStatus(), Status::Finished);
    EXPECT_TRUE(HasLine("Loading was finished"));

    manager.Start();
    h.RunFor(0.5);
    EXPECT_EQ(h.log().Count("Loading is starting..."), 1);
    EXPECT_EQ(h.log().Count("Loading was finished"), 1);
}

TEST_F(UtilitiesTest, SpawnedSingletonStartsAfterRealSecondsAndCancelsEarlierStarts) {
    engine::Time::timeScale = 0;  // frozen game: the delay runs on real time
    Checker& checker = Checker::Instance();
    checker.Instantiate(2);
    EXPECT_TRUE(HasLine("Checker will start in 2 seconds"));
    h.RunFor(1.9);
    EXPECT_EQ(checker.loads, 0);
    h.RunFor(0.2);
    EXPECT_EQ(checker.loads, 1);
    EXPECT_TRUE(HasLine("Checker is starting..."));
    EXPECT_TRUE(HasLine("Checker is started"));

    // A new start stops the running loader and, without a delay, starts at once.
    int running = engine::RunningRoutineCount();
    checker.Instantiate(0);
    EXPECT_TRUE(HasLine("Checker was stopped"));
    EXPECT_EQ(checker.loads, 2);
    EXPECT_EQ(engine::RunningRoutineCount(), running);
    EXPECT_EQ(h.log().Count("will start in"), 1);

    // A start still waiting is cancelled by the next one.
    checker.Instantiate(5);
    checker.Instantiate(0.5f);
    EXPECT_TRUE(HasLine("Checker will start in 0.5 seconds"));
    h.RunFor(6);
    EXPECT_EQ(checker.loads, 3);
    EXPECT_EQ(h.log().Count("Checker was stopped"), 3);
}

// [SECTION] MainThreadDispatcher

TEST_F(UtilitiesTest, DispatcherRunsQueuedWorkAtItsDrainIncludingWorkQueuedDuringIt) {
    MainThreadDispatcher::Instance();
    // Shared, so that work left queued by a faulty drain can still run safely at teardown.
    auto ran = std::make_shared<Strings>();
    auto note = [ran](const char* what) {
        ran->push_back(what + std::to_string(engine::Time::frameCount));
    };
    MainThreadDispatcher::RunOnMainThread([note] {
        note("first @");
        MainThreadDispatcher::RunOnMainThread([note] { note("queued by first @"); });
    });
    EXPECT_TRUE(ran->empty());
    h.Step();
    EXPECT_EQ(*ran, (Strings{"first @1", "queued by first @1"}));
}

TEST_F(UtilitiesTest, RoutineFactoryKeepsItsCapturesAliveUntilTheRoutineEnds) {
    MainThreadDispatcher::Instance();
    Strings seen;
    {
        std::string word(64, 'w');  // on the heap: a dangling capture reads freed memory
        MainThreadDispatcher::RunOnMainThread([word, &seen]() -> engine::Routine {
            co_await engine::NextFrame();
            co_await engine::NextFrame();
            seen.push_back(word);
        });
    }
    h.Step();
    h.Step();
    EXPECT_TRUE(seen.empty());
    h.Step();
    EXPECT_EQ(seen, (Strings{std::string(64, 'w')}));
}

TEST_F(UtilitiesTest, QueuedErrorsEndOnlyTheirOwnWorkAndReachTheAsyncTask) {
    MainThreadDispatcher::Instance();
    int after = 0;
    auto ok = MainThreadDispatcher::RunOnMainThreadAsync([] {});
    auto failed =
        MainThreadDispatcher::RunOnMainThreadAsync([] { throw std::runtime_error("no fill"); });
    MainThreadDispatcher::RunOnMainThread([] { throw std::runtime_error("boom"); });
    MainThreadDispatcher::RunOnMainThread([&] { ++after; });
    EXPECT_EQ(ok.wait_for(std::chrono::seconds(0)), std::future_status::timeout);

    h.Step();
    EXPECT_TRUE(ok.get());
    EXPECT_THROW(
        {
            try {
                failed.get();
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "no fill");
                throw;
            }
        },
        std::runtime_error);
    EXPECT_TRUE(h.log().Contains(engine::LogLevel::Error, "boom"));
    EXPECT_EQ(after, 1);
}

// [SECTION] NotificationCenter

TEST_F(UtilitiesTest, NotificationsReachEveryHandlerOfTheObserversObjectAtTheNextFrame) {
    NotificationCenter& center = NotificationCenter::DefaultCenter();
    EXPECT_EQ(center.name(), "Default Notification Center");
    auto* listener = Spawn<Listener>("Observer");
    auto* echo = listener->gameObject().AddComponent<ReadyEcho>();
    auto* sender = Spawn<Probe>("Sender");
    center.AddObserver(listener, "Events.OnAdsManagerReady");
    center.AddObserver(listener, "Events.OnAdsManagerReady");
    center.AddObserver(listener, "OnRewarded");

    center.PostNotification(sender, "Events.OnAdsManagerReady");
    center.PostNotification(sender, "OnRewarded", 7);
    EXPECT_TRUE(HasLine("PostNotification: Events.OnAdsManagerReady"));
    EXPECT_TRUE(listener->received.empty());
    h.Step();

    EXPECT_EQ(listener->received, (Strings{"ready", "rewarded 7"}));
    EXPECT_EQ(echo->calls, 1);
    EXPECT_EQ(listener->last.sender.get(), sender);
    EXPECT_EQ(listener->last.name, "OnRewarded");
}

TEST_F(UtilitiesTest, NotificationMisusesAndUnknownNamesAreLoggedAndDeliverNothing) {
    NotificationCenter& center = NotificationCenter::DefaultCenter();
    auto* listener = Spawn<Listener>("Observer");
    struct Case {
        const char* label;
        std::function<void()> act;
        Strings lines;
    };
    const Case cases[] = {
        {"nobody registered",
         [&] { center.PostNotification(nullptr, "OnRewarded", 1); },
         {"PostNotification: OnRewarded", "Notify list not found in PostNotification."}},
        {"empty post",
         [&] { center.PostNotification(nullptr, ""); },
         {"PostNotification: ", "Null name sent to PostNotification."}},
        {"empty registration",
         [&] { center.AddObserver(listener, ""); },
         {"Null name specified for notification in AddObserver."}},
        {"last observer removed",
         [&] {
             center.AddObserver(listener, "OnRewarded");
             center.RemoveObserver(listener, "OnRewarded");
             center.PostNotification(nullptr, "OnRewarded", 1);
         },
         {"Notify list not found in PostNotification."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        h.log().Clear();
        c.act();
        h.Step();
        for (const std::string& line : c.lines)
            EXPECT_TRUE(HasLine(line)) << line;
        EXPECT_TRUE(listener->received.empty());
    }
}

TEST_F(UtilitiesTest, DeliveryGoesToTheObserversOfThePostMinusTheDestroyedOnes) {
    NotificationCenter& center = NotificationCenter::DefaultCenter();
    auto* doomed = Spawn<Listener>("Doomed");
    auto* stays = Spawn<Listener>("Stays");
    auto* late = Spawn<Listener>("Late");
    center.AddObserver(doomed, "OnRewarded");
    center.AddObserver(stays, "OnRewarded");

    center.PostNotification(nullptr, "OnRewarded", 1);
    center.AddObserver(late, "OnRewarded");
    engine::DestroyImmediate(&doomed->gameObject());
    h.Step();
    EXPECT_EQ(stays->received, (Strings{"rewarded 1"}));
    EXPECT_TRUE(late->received.empty());

    // The destroyed observer was dropped: removing the other two empties the name.
    center.RemoveObserver(stays, "OnRewarded");
    center.RemoveObserver(late, "OnRewarded");
    center.PostNotification(nullptr, "OnRewarded", 2);
    EXPECT_TRUE(HasLine("Notify list not found in PostNotification."));
}

TEST_F(UtilitiesTest, PostsFromAnotherThreadAreDeliveredOnTheMainThread) {
    MainThreadDispatcher::Instance();  // made on the main thread before any worker posts
    NotificationCenter& center = NotificationCenter::DefaultCenter();
    auto* listener = Spawn<Listener>("Observer");
    center.AddObserver(listener, "OnRewarded");

    std::thread([&] { center.PostNotification(nullptr, "OnRewarded", 0); }).join();
    EXPECT_TRUE(listener->received.empty());
    h.Step();
    EXPECT_EQ(listener->received, (Strings{"rewarded 0"}));
    EXPECT_EQ(listener->thread, std::this_thread::get_id());

    // Posting while the main thread drains: every post arrives, in order, exactly once.
    constexpr int kPosts = 300;
    std::thread worker([&] {
        for (int i = 1; i <= kPosts; ++i)
            center.PostNotification(nullptr, "OnRewarded", i);
    });
    bool all = StepUntil([&] { return listener->received.size() == kPosts + 1; });
    worker.join();
    h.Step();
    ASSERT_TRUE(all);
    ASSERT_EQ(listener->received.size(), kPosts + 1u);
    for (int i = 1; i <= kPosts; ++i)
        EXPECT_EQ(listener->received[i], "rewarded " + std::to_string(i));
}

// [SECTION] Asset references

class AssetReferenceTest : public UtilitiesTest {
  protected:
    void SetUp() override {
        UtilitiesTest::SetUp();
        std::ofstream(content.path() + "/hello.txt") << "hello";
        engine::Assets::SetContentRoot(content.path());
    }
    void TearDown() override {
        UtilitiesTest::TearDown();
        engine::Assets::SetContentRoot(CATWALK_CONTENT_DIR);
    }

    engine::testing::TempDir content;
};

TEST_F(AssetReferenceTest, GetAssetAsyncLoadsOnceThroughTheReference) {
    using Text = engine::TextAsset;
    Strings got;
    auto record = [&](std::shared_ptr<const Text> asset) {
        got.push_back(asset ? asset->text : "null");
    };
    AssetReference hello("hello.txt"), missing("missing.txt");
    auto handle = AssetReferenceUtils::GetAssetAsync<Text>(hello, record);
    AssetReferenceUtils::GetAssetAsync<Text>(hello, record);  // joins the load under way
    AssetReferenceUtils::GetAssetAsync<Text>(missing, record);
    EXPECT_TRUE(got.empty());
    h.Step();
    EXPECT_EQ(got, (Strings{"hello", "hello", "null"}));

    AssetReferenceUtils::GetAssetAsync<Text>(hello, record);  // loaded: at once
    EXPECT_EQ(got.size(), 4u);
    EXPECT_EQ(AssetReferenceUtils::GetAsset<Text>(hello), handle.Result());
    EXPECT_EQ(AssetReferenceUtils::GetAsset<Text>(missing), nullptr);
    EXPECT_EQ(AssetReferenceUtils::GetAsset<engine::JsonAsset>(hello), nullptr) << "not a JSON";
}

TEST_F(AssetReferenceTest, GetAssetOnAWorkerThreadWaitsForTheMainThreadsLoad) {
    MainThreadDispatcher::Instance();
    AssetReference hello("hello.txt");
    std::atomic<bool> done = false;
    std::string text;
    std::thread worker([&] {
        auto asset = AssetReferenceUtils::GetAsset<engine::TextAsset>(hello);
        text = asset ? asset->text : "null";
        done = true;
    });
    bool finished = StepUntil([&] { return done.load(); });
    ASSERT_TRUE(finished);
    worker.join();
    EXPECT_EQ(text, "hello");
    EXPECT_NE(hello.OperationHandle<engine::TextAsset>(), nullptr);
}

TEST(AssetReferenceJsonConverterTest, KeysSplitAtTheBracketAndRoundTrip) {
    using Converter = AssetReferenceJsonConverter<AssetReference>;
    struct Case {
        const char* key;
        const char* address;
        const char* subObjectName;
        const char* written;
    };
    const Case cases[] = {
        {"abc[def]", "abc", "def", "abc[def]"},
        {"abc", "abc", "", "abc"},
        {"Map/Map_1.prefab[Body]]", "Map/Map_1.prefab", "Body", "Map/Map_1.prefab[Body]"},
        {"a[b[c]", "a", "b", "a[b]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        AssetReference reference;
        ASSERT_TRUE(Converter::Read(nlohmann::json(c.key), reference));
        EXPECT_EQ(reference.address, c.address);
        EXPECT_EQ(reference.subObjectName, c.subObjectName);
        nlohmann::json out;
        Converter::Write(out, reference);
        EXPECT_EQ(out, nlohmann::json(c.written));
    }
    AssetReference kept("kept");
    EXPECT_FALSE(Converter::Read(nlohmann::json(5), kept));
    EXPECT_EQ(kept.address, "kept");
}

}  // namespace
}  // namespace zelk
