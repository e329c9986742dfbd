/*
 * Builds the queen event's scene in code and wires its parts together through the manager's
 * fields. The manager is created before the camera, figure, canvases and loading cover, because
 * these are stored in it or hold a reference to it. A figure or layout that does not load leaves
 * the matching fields unset and the build carries on. The audio listener starts disabled and is
 * handed to the loading cover, which turns it on when it goes. Registration stores only a builder,
 * so the catalogues are fetched when the scene is built.
 */
#include "queen_event/queen_event_scene.h"

#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "characters/figure.h"
#include "characters/player.h"
#include "engine/assets/assets.h"
#include "engine/assets/prefab.h"
#include "engine/audio/audio.h"
#include "engine/core/json_read.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/str.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "flow/scene_flow.h"
#include "queen_event/queen_event_manager.h"
#include "queen_event/queen_event_ui.h"

using engine::GameObject;

namespace {

// The camera rides behind and above the figure (in the figure's own space: +Z is where it
// walks), looking down the road so that the next rivals and their labels are in view.
constexpr engine::Vec3 kCameraLocalPosition{0.0f, 4.8f, -4.6f};
constexpr engine::Vec3 kCameraLocalEuler{36.0f, 0.0f, 0.0f};
constexpr float kCameraFieldOfView = 52;
// The figure starts on the start piece's stand (x and height of that stand), facing up the road.
constexpr engine::Vec3 kFigureStart{0.248f, -0.126f, kQueenFigureStartZ};

// Returns the layout's root node, not the canvas, so paths given to Find start inside the layout.
// When the layout does not load the result is null and the empty canvas stays in the scene.
GameObject* CanvasWithLayout(const char* name, const char* address, int sortOrder) {
    GameObject* canvas = GameObject::Create(name);
    canvas->AddComponent<engine::Canvas>()->sortOrder = sortOrder;
    return engine::LoadLayout(address, &canvas->transform());
}

// Accepts a null root and gives null for a missing node or one without an Image, so callers can
// assign the result unchecked.
engine::Image* ImageAt(GameObject* root, const std::string& path) {
    engine::Transform* t = root ? root->transform().Find(path) : nullptr;
    return t ? t->gameObject().GetComponent<engine::Image>() : nullptr;
}

// The contestant figure, read at once so that it stands there from the first frame.
Player* MakeFigure() {
    auto prefab = LoadContestantTemplate("QueenEvent");
    if (!prefab) return nullptr;
    Player* player = MakePlayerFigure(*prefab);
    player->transform().localPosition = kFigureStart;
    // Planned offsets are subtracted from a template's position, so with the default spawnPosRate
    // each further rank lies 1.52 lower in z. The half turn points the figure's own +Z that way.
    player->transform().SetLocalEulerAngles({0, 180, 0});
    return player;
}

}  // namespace

void BuildQueenEventScene(const QueenEventContent& content) {
    GameObject* sun = GameObject::Create("Directional Light");
    sun->transform().SetLocalEulerAngles({48, 200, 0});
    sun->AddComponent<engine::Light>()->intensity = 1.1f;
    auto* listener = GameObject::Create("Audio Listener")->AddComponent<engine::AudioListener>();
    // Stays off while the cover is up; QueenEventFakeLoading::Loading enables it.
    listener->SetEnabled(false);

    GameObject* managerObject = GameObject::Create("QueenEventManager");
    managerObject->tag = QueenEventManager::kTag;
    auto* manager = managerObject->AddComponent<QueenEventManager>();
    manager->queenEventData = content.queenEventData;
    manager->allModelData = content.allModelData;
    // Null when the content carries no model catalogue. The two lists grow in step, so one index
    // gives the name and picture of the same model.
    if (content.allModelData) {
        for (const ModelData& model : content.allModelData->modelData) {
            manager->randomModelName.push_back(model.modelName);
            manager->randomModelImg.push_back(model.modelUiImg);
        }
    }
    manager->roadRoot = GameObject::Create("Road");

    GameObject* cameraObject = GameObject::Create("Main Camera");
    cameraObject->tag = "MainCamera";
    cameraObject->transform().localPosition = kCameraLocalPosition;
    cameraObject->transform().SetLocalEulerAngles(kCameraLocalEuler);
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    camera->fieldOfView = kCameraFieldOfView;
    camera->farClipPlane = 260;
    camera->backgroundColor = {0.99f, 0.86f, 0.93f, 1};
    manager->mainCamera = cameraObject;
    if (Player* player = MakeFigure()) {
        manager->player = player;
        manager->cameraHolder = player->cameraHolder;
    }

    // The road's labels draw under the screen's own interface.
    GameObject* labels = GameObject::Create("RoadLabels");
    labels->AddComponent<engine::Canvas>()->sortOrder = 0;
    manager->labelCanvas = labels;
    if (GameObject* label =
            engine::LoadLayout("Layouts/QueenRoadLabel.json", &labels->transform())) {
        // Only a pattern for QueenEventRoad::Bind to build labels from, so it must not be drawn
        // itself.
        label->SetActive(false);
        manager->labelTemplate = label;
    }

    if (GameObject* screen = CanvasWithLayout("Canvas", "Layouts/QueenEventScreen.json", 1)) {
        auto* ui = screen->AddComponent<QueenEventUIManager>();
        ui->queenEventManager = manager;
        ui->Bind(*screen);
        manager->uiManager = ui;
        manager->fillProgress = ImageAt(screen, "NormalProgress/Bar/Fill");
        // Medal nodes are numbered from 0, matching the array index; a missing node leaves null in
        // its own slot without shifting the others.
        for (int m = 0; m < QueenEventManager::kMedals; ++m)
            manager->triggerMedals[size_t(m)] =
                ImageAt(screen, engine::Str("NormalProgress/Medals/Medal_", m, "/Fill"));
        // Runs after Bind, when the screen's nodes exist and the home handlers are already
        // attached.
        if (content.decorateScreen) content.decorateScreen(*screen);
    }

    GameObject* cover = CanvasWithLayout("LoadingCanvas", "Layouts/QueenEventLoading.json", 10);
    auto* loading =
        GameObject::Create("QueenEventFakeLoading")->AddComponent<QueenEventFakeLoading>();
    loading->queenEventManager = manager;
    // Climbs from the layout's node to the canvas above it, so hiding it removes the whole cover.
    // The loading component sits on a separate object, outside what it hides.
    loading->fakeLoadingCanvas = cover ? &cover->transform().root()->gameObject() : nullptr;
    loading->fakeFill = ImageAt(cover, "LoadingBar/Fill");
    loading->mainAudioListener = listener;
}

void RegisterQueenEventScene(QueenEventContentSource content) {
    engine::SceneManager::AddScene(
        kQueenEventScene, "QueenEvent", [content = std::move(content)](engine::Scene&) {
            // Calling an empty std::function would throw, so no source means default content: null
            // catalogues and no decorator, both of which the builder checks for.
            BuildQueenEventScene(content ? content() : QueenEventContent{});
        });
}
