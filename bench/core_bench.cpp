// The profile's save path: what a save costs the frame that makes it, what the writer thread's
// durable write costs, and what loading a full profile costs at start-up.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/core/str.h"
#include "engine/platform/platform.h"
#include "engine/testing/harness.h"
#include "records/profile_store.h"
#include "zelk/services/notification_center.h"

namespace {

// Each benchmark keeps its files in a temporary data directory of its own.
struct BenchDataDir {
    BenchDataDir() { engine::SetDataDirectory(dir.path()); }
    engine::testing::TempDir dir;
};

// A long-played profile: everything owned, long lists, an inventory of names.
UserData FullProfile() {
    UserData data = UserData::CreateDefault();
    data.currentRuby = 123456.75f;
    for (std::vector<int>* owned :
         {&data.activeModel, &data.activeEffectBody, &data.activeEffectBlink,
          &data.activeEffectFoot, &data.winAnimState, &data.walkAnimState})
        owned->assign(owned->size(), 1);
    for (int i = 0; i < 50; ++i) {
        data.topicUnlockList.push_back(i);
        data.topicPlayList.push_back(49 - i);
        data.inventoryNameList.push_back(engine::Str("Hair/hair_", i));
    }
    return data;
}

void BM_SerializeDefaultProfile(benchmark::State& state) {
    UserData data = UserData::CreateDefault();
    for (auto _ : state)
        benchmark::DoNotOptimize(data.ToJson());
}
BENCHMARK(BM_SerializeDefaultProfile);

// The main thread's share of a save: hand a copy of the profile to the writer thread, which
// serializes it.
void BM_SaveProfileMainThread(benchmark::State& state) {
    BenchDataDir dir;
    sdk::SaveStore store;
    UserData data = UserData::CreateDefault();
    for (auto _ : state) {
        data.currentRuby += 1;
        SaveProfile(data, store);
    }
    store.Flush();
}
BENCHMARK(BM_SaveProfileMainThread);

// The same for a long-played profile, whose copy holds more.
void BM_SaveFullProfileMainThread(benchmark::State& state) {
    BenchDataDir dir;
    sdk::SaveStore store;
    UserData data = FullProfile();
    for (auto _ : state) {
        data.currentRuby += 1;
        SaveProfile(data, store);
    }
    store.Flush();
}
BENCHMARK(BM_SaveFullProfileMainThread);

// The writer thread's share: one durable replace of the whole file.
void BM_WriteProfileAtomic(benchmark::State& state) {
    BenchDataDir dir;
    std::string path = engine::DataPath(kProfileFileName);
    std::string file = engine::Str(R"({"userData":{"__type":")", kProfileTypeTag, R"(","value":)",
                                   UserData::CreateDefault().ToJson(), "}}");
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::WriteFileAtomic(path, file));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}
BENCHMARK(BM_WriteProfileAtomic)->Unit(benchmark::kMicrosecond);

// Start-up: read, check and parse the saved file, then fill a fresh record from it.
void BM_LoadFullProfile(benchmark::State& state) {
    BenchDataDir dir;
    {
        sdk::SaveStore store;
        SaveProfile(FullProfile(), store);
    }
    for (auto _ : state) {
        sdk::SaveStore store;
        benchmark::DoNotOptimize(LoadProfile(store));
    }
}
BENCHMARK(BM_LoadFullProfile)->Unit(benchmark::kMicrosecond);

// A burst of 1,000 posts to one name with 10 observers: the posts (snapshot and queueing)
// and their delivery on the next frame's dispatcher drain.
struct BurstObserver : engine::Component, zelk::NotificationObserver {
    int received = 0;
    bool HandleNotification(std::string_view handlerName, const zelk::Notification&) override {
        if (handlerName != "OnBurst") return false;
        ++received;
        return true;
    }
};

void BM_NotificationBurst(benchmark::State& state) {
    engine::SetLogToStderr(false);  // every post logs a line; the terminal is not measured
    engine::testing::Harness h;
    std::vector<BurstObserver*> observers;
    h.Boot([&observers](engine::Scene&) {
        for (int i = 0; i < 10; ++i) {
            observers.push_back(
                engine::GameObject::Create("Observer")->AddComponent<BurstObserver>());
        }
    });
    zelk::NotificationCenter& center = zelk::NotificationCenter::DefaultCenter();
    for (BurstObserver* o : observers)
        center.AddObserver(o, "Events.OnBurst");
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i)
            center.PostNotification(nullptr, "Events.OnBurst");
        h.Step();
        h.log().Clear();
    }
    // Each observer gets every post of every burst: 1000 per iteration.
    state.counters["deliveredPerBurst"] =
        static_cast<double>(observers.front()->received) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * 1000 * 10);
    engine::SetLogToStderr(true);
}
BENCHMARK(BM_NotificationBurst)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
