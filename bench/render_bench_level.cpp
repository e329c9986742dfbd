// Renderer costs on a level as the content makes it: runway map 1 and four contestants dressed
// from the topics' items, one of every slot each (two in full dresses, two in shirts and
// skirts) and a cosmetic effect each, seen from the level's camera behind and above the
// runway. The CPU time to gather a frame (goal: 0.3 ms) and whole frames with the draw calls
// they took (goal: 100). CATWALK_CONTENT_ROOT builds it from another content folder.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/dressed_figure.h"
#include "engine/assets/assets.h"
#include "engine/assets/prefab.h"
#include "engine/backends/gl_renderer.h"
#include "engine/backends/sdl_platform.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/screen.h"
#include "engine/render/render.h"
#include "engine/testing/harness.h"
#include "engine/ui/ui.h"
#include "render_gather.h"

using namespace engine;

namespace {

// The items of each slot across every topic, in catalogue order.
std::vector<std::vector<std::string>> ItemsBySlot() {
    std::vector<std::vector<std::string>> bySlot(app::kSlotCount);
    std::optional<std::string> text = Assets::LoadSettingsText("Catalogue/Topics.json");
    nlohmann::json doc = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    if (!doc.is_object()) return bySlot;
    for (const auto& topic : doc.value("topics", nlohmann::json::array())) {
        for (const auto& round : topic.value("topicItem", nlohmann::json::array())) {
            for (const auto& path : round.value("itemPath", nlohmann::json::array())) {
                std::string address = path.get<std::string>();
                if (int slot = app::SlotOfAddress(address); slot >= 0)
                    bySlot[slot].push_back(address);
            }
        }
    }
    return bySlot;
}

void BuildLevel() {
    if (auto map = app::LoadPrefabNow("Map/Map_1.prefab")) Instantiate(*map);
    auto bySlot = ItemsBySlot();
    // Lanes of the player and the three bots, halfway down the runway.
    const float lanes[] = {-0.8f, -2.4f, 0.8f, 2.4f};
    const char* effects[] = {"BodyEffect/ef_1.prefab", "BlinkEffect/ef_2.prefab",
                             "FootEffect/ef_3.prefab", "BodyEffect/ef_4.prefab"};
    const char* holders[] = {"BodyEffectHolder", "BlinkEffectHolder", "LeftFootEffectHolder",
                             "BodyEffectHolder"};
    for (int k = 0; k < 4; ++k) {
        app::FigureLook look;
        app::LoadModelLook(k * 3, look);
        GameObject* figure = app::CreateFigure(look);
        figure->transform().localPosition = {lanes[k], 0, 17};
        for (int slot = 0; slot < app::kSlotCount; ++slot) {
            // Two contestants in full dresses, two in shirts and skirts.
            bool dressed = k % 2 == 0;
            if ((slot == 0 && !dressed) || ((slot == 1 || slot == 2) && dressed)) continue;
            const auto& items = bySlot[slot];
            if (!items.empty()) app::WearItem(*figure, items[(k * 9 + 3) % items.size()]);
        }
        std::vector<Transform*> pending{&figure->transform()};
        while (!pending.empty()) {
            Transform* t = pending.back();
            pending.pop_back();
            if (t->gameObject().name == holders[k]) {
                if (auto fx = app::LoadPrefabNow(effects[k])) Instantiate(*fx, t);
                break;
            }
            for (Transform* c : t->children())
                pending.push_back(c);
        }
    }
    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().localPosition = {0, 4.2f, 9};
    cam->transform().LookAt({0, 1.1f, 21});
    cam->AddComponent<Camera>()->fieldOfView = 55;
    GameObject* sun = GameObject::Create("Sun");
    sun->transform().SetEulerAngles({50, 200, 0});
    sun->AddComponent<Light>()->intensity = 0.75f;
}

// The level on a virtual clock, with an invisible window and the renderer.
struct DressedLevel {
    engine::testing::Harness harness;
    SdlPlatform platform;
    GlRenderer renderer;
    bool ready = false;

    DressedLevel() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (const char* root = std::getenv("CATWALK_CONTENT_ROOT")) Assets::SetContentRoot(root);
        WindowOptions options;
        options.vsync = false;
        if (!platform.Init(options) || !renderer.Init(nullptr)) return;
        harness.Boot([](Scene&) { BuildLevel(); });
        harness.RunFor(1.0);  // materials arrive, animators bind, effects fill
        renderer.RenderFrame();
        renderer.Finish();
        ready = true;
    }
    ~DressedLevel() {
        renderer.Shutdown();
        platform.Shutdown();
    }
};

void BM_LevelGather(benchmark::State& state) {
    DressedLevel level;
    MeasureGather(state, level.ready);
}
BENCHMARK(BM_LevelGather)->Unit(benchmark::kMicrosecond);

void BM_LevelFrame(benchmark::State& state) {
    DressedLevel level;
    if (!level.ready) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    for (auto _ : state) {
        level.renderer.RenderFrame();
        level.renderer.Finish();
    }
    const RenderStats& stats = level.renderer.stats();
    state.counters["drawCalls"] = stats.drawCalls;
    state.counters["meshes"] = stats.meshInstances;
    state.counters["triangles"] = stats.triangles;
    state.counters["particles"] = stats.particles;
}
BENCHMARK(BM_LevelFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
