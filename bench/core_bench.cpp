// The profile's save path: what a save costs the frame that makes it, what the writer thread's
// durable write costs, and what loading a full profile costs at start-up.
#include <benchmark/benchmark.h>

#include <string>

#include "core/profile_store.h"
#include "engine/core/str.h"
#include "engine/platform/platform.h"
#include "engine/testing/harness.h"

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

// The main thread's share of a save: serialize, then hand the text to the writer thread.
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

}  // namespace

BENCHMARK_MAIN();
