/*
 * Builds two shell tools out of engine objects: a creative capture overlay added to a running
 * level, and a stand-alone scene that shows a dressed figure. The overlay takes its data from the
 * live game manager and reaches the level through callbacks. The showcase loads the content
 * catalogues itself, sorts items and materials into lists on a DemoScene, creates the figure, and
 * binds the layout last, when those lists are filled. Both load a JSON layout under a canvas of
 * their own and give its buttons sounds before binding it.
 */
#include "scenes/shell_scenes.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "characters/figure.h"
#include "characters/player.h"
#include "core/game_manager.h"
#include "engine/assets/assets.h"
#include "engine/assets/prefab.h"
#include "engine/audio/audio.h"
#include "engine/core/json_read.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "level/game_play_manager.h"
#include "records/catalogue_loader.h"
#include "shell/create_active_manager.h"
#include "shell/demo_scene.h"
#include "shell/screen_fit.h"
#include "ui/button_sound.h"

using engine::GameObject;

// Above the game's interface and the rating pop-up, under the loading cover.
constexpr int kCreativeToolSortOrder = 6;

void AddCreativeTool(GamePlayManager& level) {
    GameManager* gm = GameManager::FindInstance();
    // The profile is needed as well as the manager: its pointer is handed to the tool below, so
    // nothing is created until it exists.
    if (!CreateActiveManager::IsEnabled() || !gm || !gm->userData) return;
    GameObject* canvas = GameObject::Create("CreativeToolCanvas");
    canvas->AddComponent<engine::Canvas>()->sortOrder = kCreativeToolSortOrder;
    GameObject* layout = engine::LoadLayout(CreateActiveManager::kLayout, &canvas->transform());
    if (!layout) return;
    AddButtonSounds(*layout);
    auto* tool = GameObject::Create("CreateActiveManager")->AddComponent<CreateActiveManager>();
    tool->BindLayout(*layout);
    tool->topicData = gm->topicData;
    tool->userData = gm->userData.get();
    tool->gameFlow = gm;
    // The callbacks outlive this call, so they capture Refs instead of the `level` parameter and
    // test them each time they run.
    engine::Ref<GamePlayManager> levelRef(&level);
    engine::Ref<GameManager> flow(gm);
    tool->chooseTopic = [levelRef, flow](const Topic& topic) {
        if (levelRef && flow && flow->topicData && flow->queenEventData)
            levelRef->GetTopicData(topic, *flow->topicData, *flow->queenEventData);
    };
    // Looks the map up at each call, so the tool follows the manager when its current map changes.
    tool->currentMapObject = [flow]() -> GameObject* {
        return flow ? flow->currentMap.get() : nullptr;
    };
}

// [SECTION] The model showcase

namespace {

// The item slots of the showcase's pages 0 to 7, by their folders (WhatIsItem names).
constexpr const char* kSlotFolders[8] = {"FullDress", "Shirt", "Skirt", "Hat",
                                         "Wing",      "Glass", "Hair",  "Shoe"};

// Every item the topics name, once, sorted into the showcase's slots (necklaces and effects
// have no page; they are found by name).
void ListItems(const TopicData& topics, DemoScene& scene) {
    // Shared by all topics and rounds, so an item named in several of them is listed once, at its
    // first appearance.
    std::vector<std::string> seen;
    for (const Topic& topic : topics.topics) {
        for (const TopicItem& round : topic.topicItem) {
            for (const std::string& address : round.itemPath) {
                if (std::find(seen.begin(), seen.end(), address) != seen.end()) continue;
                seen.push_back(address);
                // Addresses read "folder/name.prefab". For "Hat/Crown.prefab" the slash is at 3
                // and the dot at 9, which gives the folder "Hat", the name "Crown" (5 characters
                // from 4) and the icon "Sprites/Items/Crown.png". An address without both marks in
                // that order is skipped.
                const size_t slash = address.find('/');
                const size_t dot = address.rfind(".prefab");
                if (slash == std::string::npos || dot == std::string::npos || dot < slash) continue;
                ShowcaseItem item{address.substr(slash + 1, dot - slash - 1),
                                  address.substr(0, slash), ""};
                item.iconImg = "Sprites/Items/" + item.name + ".png";
                scene.allItems.push_back(item);
                // An item whose folder matches no slot stays in allItems alone.
                for (int slot = 0; slot < 8; ++slot)
                    if (item.folder == kSlotFolders[slot])
                        scene.itemsBySlot[size_t(slot)].push_back(item);
            }
        }
    }
}

// The materials of a content folder ("Materials/Face"), by name.
std::vector<ShowcaseMaterial> ListMaterials(const std::string& folder) {
    std::vector<ShowcaseMaterial> found;
    std::error_code ec;
    const std::filesystem::path root =
        std::filesystem::path(engine::Assets::ContentRoot()) / folder;
    // With the error code, a folder that cannot be opened gives an empty range instead of an
    // exception, and so an empty list.
    for (const auto& entry : std::filesystem::directory_iterator(root, ec)) {
        if (entry.path().extension() != ".mat") continue;
        const std::string name = entry.path().stem().string();
        // The stored path is relative to the content root: "Blush.mat" in "Materials/Face" becomes
        // "Materials/Face/Blush.mat", named "Blush".
        found.push_back({folder + "/" + name + ".mat", name});
    }
    // Directory order is unspecified; sorting by name gives the cards the same order on every
    // machine.
    std::sort(found.begin(), found.end(),
              [](const ShowcaseMaterial& a, const ShowcaseMaterial& b) { return a.name < b.name; });
    return found;
}

void BuildShowcaseScene(engine::Scene&) {
    RegisterScreenFitComponents();
    // The camera faces the figure, which faces +Z; the light turns about the vertical.
    GameObject* cameraObject = GameObject::Create("Main Camera");
    cameraObject->tag = "MainCamera";
    // Over the podium and looking down at it, so the figure stands in the upper half of the
    // screen, clear of the controls.
    cameraObject->transform().localPosition = {0, 3.1f, 6.6f};
    // The yaw of 180 turns the view towards the origin. At a pitch of 24 the centre ray drops
    // about 2.94 over the 6.6 units and meets the podium's axis near y = 0.16, so a standing
    // figure rises from mid-screen.
    cameraObject->transform().SetLocalEulerAngles({24, 180, 0});
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    camera->fieldOfView = 38;
    camera->backgroundColor = {0.98f, 0.86f, 0.95f, 1};
    GameObject* lightRig = GameObject::Create("LightRig");
    // Tipping the rig by 90 degrees about X stands its local Z axis upright. The sun is its child
    // and is carried along by the rig's turns.
    lightRig->transform().SetLocalEulerAngles({-90, 0, 0});
    lightRig->AddComponent<LightRotation>();
    GameObject* sun = GameObject::Create("Directional Light", &lightRig->transform());
    sun->transform().SetLocalEulerAngles({40, 0, 0});
    sun->AddComponent<engine::Light>()->intensity = 1.1f;
    GameObject::Create("Audio Listener")->AddComponent<engine::AudioListener>();

    auto* podium = GameObject::Create("Podium")->AddComponent<engine::MeshRenderer>();
    podium->mesh = engine::Mesh::Cylinder(0.8f, 0.12f, 48);
    podium->material = std::make_shared<engine::Material>();
    podium->material->color = {1.0f, 0.95f, 0.97f, 1};
    // Lowered by half of the 0.12 thickness, which puts the top of a centred cylinder at y = 0.
    podium->transform().localPosition = {0, -0.06f, 0};

    auto* scene = GameObject::Create("DemoScene")->AddComponent<DemoScene>();
    std::vector<ContentProblem> problems;
    Catalogues catalogues = LoadCatalogues(engine::Assets::ContentRoot(), &problems);
    ListItems(catalogues.topicData, *scene);
    scene->faceMat = ListMaterials("Materials/Face");
    scene->skinMat = ListMaterials("Materials/Skin");
    scene->allMatItems = scene->faceMat;
    scene->allMatItems.insert(scene->allMatItems.end(), scene->skinMat.begin(),
                              scene->skinMat.end());
    // Moved out last, after ListItems has read the topics from the same catalogues; the figure
    // below is dressed from it.
    scene->allModelData = std::make_shared<AllModelData>(std::move(catalogues.allModelData));

    // Without the template the scene is still built, with its lists and controls but no figure.
    if (auto prefab = LoadContestantTemplate("Showcase")) {
        Player* player = MakePlayerFigure(*prefab);
        GameObject* figure = &player->gameObject();
        scene->player = player;
        // Dressed as the first model from the start.
        if (!scene->allModelData->modelData.empty())
            player->CallEquipModel(scene->allModelData->modelData[0]);
        for (engine::MeshRenderer* r : figure->GetComponentsInChildren<engine::MeshRenderer>()) {
            const std::string& name = r->gameObject().name;
            if (name == "Face") scene->playerFace = r;
            // A prefix test: rfind from position 0 can match at the very start alone, so
            // "Skin_Arm" counts and "MySkin_Arm" does not.
            if (name.rfind("Skin_", 0) == 0) scene->playerSkin.push_back(r);
        }
    }

    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<engine::Canvas>();
    if (GameObject* layout = engine::LoadLayout(DemoScene::kLayout, &canvas->transform())) {
        AddButtonSounds(*layout);
        // Comes after the lists, the materials and the player are set, so binding can read them.
        scene->BindLayout(*layout);
    }
}

}  // namespace

void RegisterShowcaseScene(int buildIndex) {
    engine::SceneManager::AddScene(buildIndex, "Showcase", BuildShowcaseScene);
}
