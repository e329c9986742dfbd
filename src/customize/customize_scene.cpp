/*
 * Assembles the wardrobe scene in code whenever the registered builder runs. The builder obtains
 * the catalogues, then creates the camera and stand, the screen layout, the figure, the controller
 * with its UI, and last the loading cover. That order matters: the figure needs the camera and the
 * layout's name node, and the binding step needs both controller and UI. Layout nodes are found by
 * path, and a path that leads nowhere gives null, which is stored or skipped rather than ending
 * the build. The audio listener starts disabled and is handed to the cover, which enables it on
 * hiding.
 */
#include "customize/customize_scene.h"

#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "ads_game/ads_stack.h"
#include "ads_game/my_ad_controller.h"
#include "characters/figure.h"
#include "characters/player.h"
#include "customize/customize_manager.h"
#include "customize/customize_ui_manager.h"
#include "engine/anim/anim.h"
#include "engine/assets/assets.h"
#include "engine/assets/prefab.h"
#include "engine/audio/audio.h"
#include "engine/core/json_read.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "records/catalogue_loader.h"
#include "shell/internet_connection_check.h"
#include "ui/button_sound.h"

using engine::GameObject;

namespace {

// The stage: the figure stands on a round stand at the origin, facing the camera, which looks
// down at it a little from its waist's height, so that the figure stands in the upper half of the
// screen, between the header and the wardrobe's panel.
constexpr engine::Vec3 kCameraPosition{0, 0.9f, 8.2f};
// From 8.2 units away this pitch lowers the line of sight by 8.2 × tan 8.6°, about 1.24, so it
// passes over the origin at a height of about 0.9 - 1.24 = -0.34. The middle of the view is
// therefore below the stand, which is what raises the figure on screen. Changing the camera's
// height or distance means working the pitch out again.
constexpr float kCameraPitch = 8.6f;
constexpr float kFieldOfView = 40;
constexpr engine::Color kBackdrop{0.98f, 0.86f, 0.95f, 1};
constexpr float kStandRadius = 0.75f;
constexpr float kStandHeight = 0.16f;
// Degrees of turn per unit of horizontal pointer movement.
constexpr float kTurnSpeed = 0.5f;

// Card backgrounds by model type: Free, Ruby, Ads.
constexpr const char* kModelBackgrounds[] = {
    "Sprites/UI/panel_cream.png", "Sprites/UI/panel_pink.png", "Sprites/UI/panel_lavender.png"};

// Looks `path` up relative to `root`. A null root gives null just like a missing node, so a layout
// that failed to load can be passed through here unchecked.
GameObject* Node(GameObject* root, const std::string& path) {
    engine::Transform* t = root ? root->transform().Find(path) : nullptr;
    return t ? &t->gameObject() : nullptr;
}

// Null covers three cases alike: no root, no node at the path, or a node without a `T`. Callers
// that must tell them apart have to use Node first.
template <class T>
T* ComponentAt(GameObject* root, const std::string& path) {
    GameObject* node = Node(root, path);
    return node ? node->GetComponent<T>() : nullptr;
}

// Adds `action` beside whatever the button already runs instead of replacing it, so binding the
// same path twice would run both. A missing button costs a warning and that one control, not the
// scene.
void OnTap(GameObject* root, const std::string& path, std::function<void()> action) {
    if (auto* button = ComponentAt<engine::Button>(root, path))
        button->onClick.Add(std::move(action));
    else
        engine::LogWarning("Customize: the layout has no button ", path);
}

engine::Camera* BuildStage() {
    GameObject* sun = GameObject::Create("Directional Light");
    // The camera's yaw is 180 and the light's is 150, so the light travels roughly the way the
    // camera looks and falls on the side of the figure that the player sees, 30 degrees from one
    // side and 40 degrees from above.
    sun->transform().SetLocalEulerAngles({40, 150, 0});
    sun->AddComponent<engine::Light>()->intensity = 1.15f;
    GameObject* cameraObject = GameObject::Create("Main Camera");
    cameraObject->tag = "MainCamera";
    cameraObject->transform().localPosition = kCameraPosition;
    // The camera stands at positive z, so it needs the half turn to look back at the origin.
    cameraObject->transform().SetLocalEulerAngles({kCameraPitch, 180, 0});
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    camera->fieldOfView = kFieldOfView;
    camera->backgroundColor = kBackdrop;

    // The stand: a white disc on a gold rim.
    GameObject* stand = GameObject::Create("Stand");
    // Half the height below the origin, -0.08, puts the top of a disc centred on its node at y 0,
    // the level on which the figure stands. Deriving it from kStandHeight keeps the feet on the
    // surface when the height changes.
    stand->transform().localPosition = {0, -kStandHeight / 2, 0};
    auto* top = stand->AddComponent<engine::MeshRenderer>();
    top->mesh = engine::Mesh::Cylinder(kStandRadius, kStandHeight, 48);
    top->material = std::make_shared<engine::Material>();
    top->material->color = {1, 0.95f, 0.98f, 1};
    GameObject* rim = GameObject::Create("Rim", &stand->transform());
    auto* ring = rim->AddComponent<engine::MeshRenderer>();
    // Shares the disc's radius, so the ring follows the edge. As a child of the stand without an
    // offset it sits at the disc's middle height and moves with it.
    ring->mesh = engine::Mesh::Torus(kStandRadius, 0.05f);
    ring->material = std::make_shared<engine::Material>();
    ring->material->color = {1, 0.8f, 0.3f, 1};
    ring->material->emission = {0.25f, 0.18f, 0.05f, 1};
    return camera;
}

// The player's figure on the stand, turned by a drag; its name plate under `names`.
Player* BuildFigure(GameObject* names, engine::Camera* camera) {
    // Without a template there is no figure, and the null return is a case the scene builder
    // handles: the screen, the controller and the cover are still made, with a null player.
    auto figureTemplate = LoadContestantTemplate("Customize");
    if (!figureTemplate) return nullptr;
    Player* player = MakePlayerFigure(*figureTemplate);
    GameObject* figure = &player->gameObject();
    // Drags that start on the figure turn it.
    auto* body = figure->AddComponent<engine::BoxCollider>();
    // A centre at 0.85 with a height of 1.7 makes the box reach from the stand's surface at y 0 up
    // to 1.7. Change the two together, or the box leaves the ground.
    body->center = {0, 0.85f, 0};
    body->size = {1.0f, 1.7f, 0.8f};
    auto* turn = GameObject::Create("RotationObject")->AddComponent<RotationObject>();
    turn->rotSpeed = kTurnSpeed;
    turn->mainCam = camera;
    if (names) BuildOverheadUI(*player, *names, camera);
    return player;
}

// Connects the loaded layout to the two components: nodes go into their fields, taps into their
// methods. The paths are the contract with the layout file, so a node renamed there must be
// renamed here too. Nodes that are not buttons go missing silently, as only OnTap warns.
void BindScreen(CustomizeUiManager& ui, CustomizeManager& manager, GameObject* screen) {
    static constexpr const char* kTabs[] = {"Models", "Effects", "Walks", "Wins"};
    static constexpr const char* kModelTabs[] = {"Free", "Draw", "Video"};
    static constexpr const char* kEffectTabs[] = {"Body", "Blink", "Foot"};
    const std::string pages = "Panel/Pages/";
    // The tap handlers capture this handle and test it before each call, instead of holding on to
    // the bare reference `ui`.
    engine::Ref<CustomizeUiManager> self(&ui);
    // The position in kTabs is the tab's index everywhere else, and one name yields three paths.
    // For k = 1 they are the page "Panel/Pages/EffectsPage", the highlight
    // "Panel/TabBar/Effects/On" and the button "Panel/TabBar/Effects". Reordering the names
    // changes which tab StartRender opens.
    for (int k = 0; k < CustomizeUiManager::kMainTabs; ++k) {
        ui.tabs[size_t(k)] = Node(screen, pages + kTabs[k] + "Page");
        ui.btns[size_t(k)] = Node(screen, std::string("Panel/TabBar/") + kTabs[k] + "/On");
        OnTap(screen, std::string("Panel/TabBar/") + kTabs[k], [self, k] {
            if (self) self->OnClickChangeTab(k);
        });
    }
    // Models and effects have the same number of sub-tabs, so one loop binds both rows. Giving one
    // of them another tab means splitting the loop and kSubTabs.
    for (int k = 0; k < CustomizeUiManager::kSubTabs; ++k) {
        const std::string models = pages + "ModelsPage/";
        const std::string effects = pages + "EffectsPage/";
        ui.modelTabs[size_t(k)] = Node(screen, models + kModelTabs[k] + "Page");
        ui.btnOn[size_t(k)] = Node(screen, models + "SubTabs/" + kModelTabs[k] + "/On");
        OnTap(screen, models + "SubTabs/" + kModelTabs[k], [self, k] {
            if (self) self->OnClickChangeModelTab(k);
        });
        ui.effectTabs[size_t(k)] = Node(screen, effects + kEffectTabs[k] + "Page");
        ui.effectBtnOn[size_t(k)] = Node(screen, effects + "SubTabs/" + kEffectTabs[k] + "/On");
        OnTap(screen, effects + "SubTabs/" + kEffectTabs[k], [self, k] {
            if (self) self->OnClickChangeEffectTab(k);
        });
    }
    OnTap(screen, pages + "WalksPage/PlayButton", [self] {
        if (self) self->OnClickTabPlayAnim(AnimType::Walk);
    });
    OnTap(screen, pages + "WinsPage/PlayButton", [self] {
        if (self) self->OnClickTabPlayAnim(AnimType::Win);
    });

    ui.rubyTmp = ComponentAt<engine::Text>(screen, "Header/Ruby/Text");
    const std::string draw = pages + "ModelsPage/DrawPage/DrawBar/";
    ui.randomBuyBtn = Node(screen, draw + "RandomBuyButton");
    ui.randomBuyTmp = ComponentAt<engine::Text>(screen, draw + "RandomBuyButton/Price");
    ui.randomOddsTmp = ComponentAt<engine::Text>(screen, draw + "Odds");
    ui.drawReveal = Node(screen, "Stage/DrawReveal");
    OnTap(screen, draw + "RandomBuyButton", [self] {
        if (self) self->OnClickBuyRandomModel();
    });
    OnTap(screen, "Header/HomeButton", [self] {
        if (self) self->OnClickBackToHome();
    });

    ui.noVideo = Node(screen, "NoVideo");
    OnTap(screen, "NoVideo/Box/OkButton", [self] {
        if (self) self->ShowPopupNoVideo(false);
    });
    if (GameObject* lost = Node(screen, "LostInternet")) {
        // The component is put on the pop-up's own root, because ShowPopupLostInternet shows and
        // hides the object that carries it. If the layout has no such node, lostInternet stays
        // null and a refusal without a connection shows nothing.
        ui.lostInternet = lost->AddComponent<RetryInternet>();
        engine::Ref<RetryInternet> retry(ui.lostInternet.get());
        OnTap(screen, "LostInternet/Box/RetryButton", [retry] {
            if (retry) retry->OnClickRetryInternet();
        });
        OnTap(screen, "LostInternet/Box/CloseButton", [self] {
            if (self) self->ShowPopupLostInternet(false);
        });
    }

    // The lists.
    const std::string list = "/List/Content";
    // The models and effects lists lie one level deeper, inside a sub-tab's page, as in
    // "Panel/Pages/ModelsPage/FreePage/List/Content", while walks and wins keep theirs directly on
    // the main page.
    manager.basicModelContainer = Node(screen, pages + "ModelsPage/FreePage" + list);
    manager.rubyModelContainer = Node(screen, pages + "ModelsPage/DrawPage" + list);
    manager.adsModelContainer = Node(screen, pages + "ModelsPage/VideoPage" + list);
    manager.bodyEffectItemContainer = Node(screen, pages + "EffectsPage/BodyPage" + list);
    manager.blinkEffectItemContainer = Node(screen, pages + "EffectsPage/BlinkPage" + list);
    manager.footEffectItemContainer = Node(screen, pages + "EffectsPage/FootPage" + list);
    manager.walkItemContainer = Node(screen, pages + "WalksPage" + list);
    manager.winItemContainer = Node(screen, pages + "WinsPage" + list);
    manager.modelCardTemplate = Node(screen, "Templates/ModelCard");
    manager.animCardTemplate = Node(screen, "Templates/AnimCard");
    manager.effectCardTemplate = Node(screen, "Templates/EffectCard");
    // The bound comes from modelImg, so kModelBackgrounds must have at least as many entries. A
    // longer modelImg needs another background there, or this reads past the end.
    for (size_t k = 0; k < manager.modelImg.size(); ++k)
        manager.modelImg[k] = kModelBackgrounds[k];
}

void BuildCustomizeScene(const CustomizeCatalogues& catalogues) {
    engine::Camera* camera = BuildStage();
    // The scene's listener stays off while the loading cover is up.
    auto* listener = GameObject::Create("Audio Listener")->AddComponent<engine::AudioListener>();
    listener->SetEnabled(false);

    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<engine::Canvas>();
    GameObject* screen = engine::LoadLayout("Layouts/CustomizeScreen.json", &canvas->transform());
    if (screen) AddButtonSounds(*screen);
    // Leaving the wardrobe may show an interstitial first, when the settings allow one here.
    PutInterAdsBehind(screen, {"Header/HomeButton"}, OnClickInterAds::WhatIsScene::Customize);
    Player* player = BuildFigure(Node(screen, "Names"), camera);

    GameObject* managerObject = GameObject::Create("CustomizeManager");
    managerObject->tag = CustomizeManager::kTag;
    auto* manager = managerObject->AddComponent<CustomizeManager>();
    // Each catalogue falls back separately, so a caller may supply one and leave the other null.
    // Both are held as shared pointers to const data, which the scene can read but not alter.
    manager->allModelData = catalogues.allModelData
                                ? catalogues.allModelData
                                : std::make_shared<const AllModelData>(LoadAllModelData());
    manager->customizeData = catalogues.customizeData
                                 ? catalogues.customizeData
                                 : std::make_shared<const CustomizeData>(LoadCustomizeData());
    manager->player = player;
    if (player) manager->changModelEffect = player->equipParticle;

    auto* ui = GameObject::Create("CustomizeUiManager")->AddComponent<CustomizeUiManager>();
    ui->customizeManager = manager;
    // Copied once, so assigning manager->ads later does not reach the UI. If it is null here, the
    // UI's retry uses GameAds::Default().
    ui->ads = manager->ads;
    manager->uiManager = ui;
    BindScreen(*ui, *manager, screen);

    GameObject* coverCanvas = GameObject::Create("LoadingCanvas");
    // Raises the cover over the wardrobe's canvas, which keeps the default order.
    coverCanvas->AddComponent<engine::Canvas>()->sortOrder = 10;
    GameObject* cover =
        engine::LoadLayout("Layouts/CustomizeLoading.json", &coverCanvas->transform());
    auto* loading =
        GameObject::Create("CustomizeFakeLoading")->AddComponent<CustomizeFakeLoading>();
    // This is the whole canvas, not the layout loaded into it, so hiding it works even when that
    // layout is missing. In that case fakeFill is null and the cover runs without a moving bar.
    loading->fakeLoadingCanvas = coverCanvas;
    loading->fakeFill = ComponentAt<engine::Image>(cover, "LoadingBar/Fill");
    loading->mainAudioListener = listener;
    loading->customizeManager = manager;

    // The flag alone is not enough: without a figure or its animator there is nothing to override.
    // A clip that fails to load is only logged, and the component then ignores its key.
    if (AnimManager::enabled && player && player->anim) {
        auto* aid = GameObject::Create("AnimManager")->AddComponent<AnimManager>();
        aid->anim = player->anim;
        std::string error;
        aid->clip =
            engine::AnimationClip::LoadFromContent("Anim/Clips/CatWalk_11.clip.json", &error);
        if (!aid->clip) engine::LogWarning("AnimManager: ", error);
    }
}

}  // namespace

// The function is moved into the builder and stays there, so whatever it captures must remain
// valid as long as the scene can be built. An empty function is allowed and stands for two null
// catalogues.
void RegisterCustomizeScene(std::function<CustomizeCatalogues()> catalogues) {
    engine::SceneManager::AddScene(
        kCustomizeScene, "Customize", [catalogues = std::move(catalogues)](engine::Scene&) {
            BuildCustomizeScene(catalogues ? catalogues() : CustomizeCatalogues{});
        });
}
