// The wardrobe (the customization scene) headless: opening it with every list built (the CPU
// work that its 2 s loading cover hides), and one frame of game logic while the player drags the
// figure round on its stand.
#include <benchmark/benchmark.h>

#include <memory>

#include "characters/character.h"
#include "customize/customize_manager.h"
#include "customize/customize_scene.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/testing/harness.h"
#include "engine/ui/ui.h"
#include "flow/scene_flow.h"
#include "records/user_data.h"
#include "records/wallet.h"
#include "sdk/analytics/analytics.h"

namespace {

// What the flow hands the scene: saves are counted, scene changes dropped.
class BenchFlow : public GameFlow {
  public:
    void Use(UserData& profile) {
        wallet_ = std::make_unique<Wallet>(profile, [this] { SaveUserData(); });
    }
    void SaveUserData() override { ++saves; }
    void CallLoadScene(int) override {}
    Wallet& GetWallet() override { return *wallet_; }
    int saves = 0;

  private:
    std::unique_ptr<Wallet> wallet_;
};

// The scene built and started on `profile`; the controller, or null.
CustomizeManager* OpenWardrobe(engine::testing::Harness& h, UserData& profile) {
    h.Boot(kCustomizeScene);
    auto* manager = SceneController::Find<CustomizeManager>(kCustomizeScene);
    if (!manager) return nullptr;
    auto* flow = engine::GameObject::Create("Flow")->AddComponent<BenchFlow>();
    flow->Use(profile);
    manager->ReceiveData(profile, *flow);
    manager->StartScene();
    return manager;
}

// The scene's build (layout, figure, stand) and its start (the 30 model, 24 effect, 12 walk and
// 12 win cards), as one load of the scene.
void BM_WardrobeOpen(benchmark::State& state) {
    engine::testing::Harness h;
    RegisterCustomizeScene({});
    UserData profile;
    profile.visitCustomizeFirstTime = true;
    for (auto _ : state) {
        CustomizeManager* manager = OpenWardrobe(h, profile);
        if (!manager || !manager->loadMapDone) {
            state.SkipWithError("the wardrobe did not open");
            break;
        }
    }
    // The visit events are written before the harness's data directory goes.
    sdk::Analytics::Flush();
}
BENCHMARK(BM_WardrobeOpen)->Unit(benchmark::kMillisecond);

// One frame once the wardrobe is up and its cover gone, the pointer held on the figure and moved
// sideways, so the figure turns every frame (arg 1), or the pointer away (arg 0).
void BM_WardrobeFrame(benchmark::State& state) {
    engine::testing::Harness h;
    RegisterCustomizeScene({});
    UserData profile;
    CustomizeManager* manager = OpenWardrobe(h, profile);
    if (!manager) {
        state.SkipWithError("the wardrobe did not open");
        return;
    }
    h.RunFor(2.5);
    const bool turning = state.range(0) == 1;
    const engine::Vec2 figure =
        engine::Canvas::CanvasToScreen({engine::kCanvasWidth / 2, engine::kCanvasHeight / 2 + 420});
    if (turning) {
        engine::Input::FeedPointer(figure, true);
        h.Step();
        h.Step();
    }
    int frame = 0;
    for (auto _ : state) {
        if (turning) {
            const float dx = (++frame % 60 < 30) ? 6.0f : -6.0f;
            engine::Input::FeedPointer({figure.x + dx * float(frame % 30), figure.y}, true);
        }
        h.Step();
    }
    engine::Input::FeedPointer(figure, false);
    h.Step();
    state.counters["turned"] = manager->player ? manager->player->transform().rotation().y : 0.0;
    sdk::Analytics::Flush();
}
BENCHMARK(BM_WardrobeFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
