// The queen road: what building a visit's road costs (the 101 pieces loaded, placed, labelled
// and the figure stood on its rank, the 2 s cover aside), and one frame of the game's logic while
// the figure walks. Headless: the renderer is not in these figures.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/testing/harness.h"
#include "flow/scene_flow.h"
#include "queen_event/queen_event_manager.h"
#include "queen_event/queen_event_scene.h"
#include "records/catalogue_loader.h"
#include "records/user_data.h"
#include "records/wallet.h"

namespace {

// The flow a controller sees: saves counted, scene changes dropped.
class BenchFlow : public GameFlow {
  public:
    void Use(UserData& profile) {
        wallet_ = std::make_unique<Wallet>(profile, [] {});
    }
    void SaveUserData() override {}
    void CallLoadScene(int) override {}
    Wallet& GetWallet() override { return *wallet_; }

  private:
    std::unique_ptr<Wallet> wallet_;
};

const QueenEventContent& Content() {
    static const QueenEventContent content{
        std::make_shared<const QueenEventData>(LoadQueenEventData()),
        std::make_shared<const AllModelData>(LoadAllModelData()),
        {}};
    return content;
}

// One visit from rank 350 with 27 stars waiting, started as the flow starts it.
struct Visit {
    engine::testing::Harness h;
    UserData profile;
    QueenEventManager* manager = nullptr;

    Visit() {
        profile.currentRank = 350;
        profile.newStar = 27;
        profile.triggerQueenEvent = true;
        profile.nameTagIndex = 0;
        BenchFlow* flow = nullptr;
        h.Boot(
            [&flow](engine::Scene&) {
                flow = engine::GameObject::Create("Flow")->AddComponent<BenchFlow>();
                BuildQueenEventScene(Content());
            },
            kQueenEventScene);
        flow->Use(profile);
        h.Step();
        manager = SceneController::Find<QueenEventManager>(kQueenEventScene);
        manager->ReceiveData(profile, *flow);
        manager->StartScene();
    }
};

// From the scene's start to every piece placed and labelled, in frames of 1/60 s.
void BM_QueenRoadReady(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto visit = std::make_unique<Visit>();
        state.ResumeTiming();
        visit->h.RunUntil([&visit] { return visit->manager->PiecesLoaded() >= 103; }, 5);
        state.PauseTiming();
        visit.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_QueenRoadReady)->Unit(benchmark::kMillisecond);

// One frame while the figure walks to its new rank, labels and all.
void BM_QueenWalkFrame(benchmark::State& state) {
    std::unique_ptr<Visit> visit;
    auto walking = [&visit] {
        visit.reset();  // one engine at a time
        visit = std::make_unique<Visit>();
        // The cover goes at 2 s; the walk runs from 1.3 s after that for 1.5 s.
        visit->h.RunFor(3.4);
    };
    walking();
    int frames = 0;
    for (auto _ : state) {
        if (++frames > 60) {
            state.PauseTiming();
            walking();
            frames = 0;
            state.ResumeTiming();
        }
        visit->h.Step();
    }
}
BENCHMARK(BM_QueenWalkFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
