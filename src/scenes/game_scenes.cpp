#include "scenes/game_scenes.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "ads_game/ads_stack.h"
#include "ads_game/my_ad_controller.h"
#include "characters/figure.h"
#include "characters/player.h"
#include "core/game_manager.h"
#include "core/scene_transitions.h"
#include "customize/customize_scene.h"
#include "engine/assets/assets.h"
#include "engine/assets/prefab.h"
#include "engine/audio/audio.h"
#include "engine/core/json_read.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/str.h"
#include "engine/render/render.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"
#include "level/bot_spawner.h"
#include "level/character_manager.h"
#include "level/game_play_manager.h"
#include "level/item_manager.h"
#include "level/level_results.h"
#include "level/map_manager.h"
#include "level/rating_show.h"
#include "level/score_manager.h"
#include "queen_event/queen_event_scene.h"
#include "records/catalogue.h"
#include "reminders/android_notifications_manager.h"
#include "reminders/rating_app_manager.h"
#include "retention/retention_features.h"
#include "scenes/shell_scenes.h"
#include "ui/button_sound.h"
#include "ui/chose_item.h"
#include "ui/game_play_interface.h"
#include "ui/game_play_sound.h"
#include "ui/sound_manager.h"
#include "zelk/ads/ads_manager.h"
#include "zelk/services/consent_flow.h"
#include "zelk/services/environment_debug.h"
#include "zelk/services/ga_manager.h"
#include "zelk/services/game_settings.h"
#include "zelk/services/main_thread_dispatcher.h"
#include "zelk/services/services_manager.h"

using engine::GameObject;

namespace {

// A canvas with the layout at `address` on it; returns the layout's root (null when the layout
// could not be built, which was logged).
GameObject* CanvasWithLayout(const char* address, int sortOrder = 0) {
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<engine::Canvas>()->sortOrder = sortOrder;
    return engine::LoadLayout(address, &canvas->transform());
}

engine::Image* FindImage(GameObject* root, const char* path) {
    if (!root) return nullptr;
    engine::Transform* t = root->transform().Find(path);
    return t ? t->gameObject().GetComponent<engine::Image>() : nullptr;
}

// The run's sound manager with its music and effects players and the run's sound table, made
// by the first start-up scene (a later one's gives way to it). Returns the live manager.
SoundManager* BuildSoundManager(std::shared_ptr<const AudioClipData> clips) {
    GameObject* object = GameObject::Create(SoundManager::kClassName);
    object->SetActive(false);
    auto* manager = object->AddComponent<SoundManager>();
    if (!SoundManager::HasInstance()) {
        auto* music =
            GameObject::Create("Music", &object->transform())->AddComponent<engine::AudioSource>();
        music->loop = true;
        music->playOnAwake = false;
        auto* sound =
            GameObject::Create("Sound", &object->transform())->AddComponent<engine::AudioSource>();
        sound->playOnAwake = false;
        manager->music = music;
        manager->sound = sound;
        manager->clipReferenceData = std::move(clips);
    }
    object->SetActive(true);
    return SoundManager::FindInstance();
}

// A layout's buttons click when tapped.
void AddClicks(GameObject* layout) {
    if (layout) AddButtonSounds(*layout);
}

template <class T>
T* AddTagged(const char* name, const char* tag) {
    GameObject* go = GameObject::Create(name);
    go->tag = tag;
    return go->AddComponent<T>();
}

void BuildStartupScene(engine::Scene&) {
    GameObject* screen = CanvasWithLayout("Layouts/Startup.json");
    GameObject::Create("Audio Listener")->AddComponent<engine::AudioListener>();

    // The game manager comes first: it loads the profile every later component reads, and
    // checks it against the catalogues, so they are read before it wakes. It survives scene
    // loads, and with it the catalogues, read once a run: a later start-up scene's manager
    // gives way to it and needs nothing bound.
    GameObject* managerObject = GameObject::Create("GameManager");
    managerObject->SetActive(false);
    auto* gm = managerObject->AddComponent<GameManager>();
    if (!GameManager::HasInstance()) {
        gm->LoadCatalogues();
        gm->gameSettings = &zelk::GameSettings::Instance();
    }
    managerObject->SetActive(true);
    if (GameManager* live = GameManager::FindInstance()) {
        live->soundManager = BuildSoundManager(live->audioClipData);
        AddNotificationsManager(*live->userData, *live);
    }

    // The framework services, in this order, each made by its Instance() when it is not live
    // yet. All but the consent flow are kept for the whole run, so a second start-up scene
    // finds them there; the consent flow and its popup belong to this scene.
    zelk::MainThreadDispatcher::Instance();
    zelk::ConsentFlow::Instance();
    zelk::GAManager::Instance();
    zelk::ServicesManager::Instance();
    BuildAdsStack(LoadAdsStackConfig());

    auto* loading = GameObject::Create("LoadingSceneManager")->AddComponent<LoadingSceneManager>();
    loading->fill = FindImage(screen, "LoadingBar/Fill");

    if (engine::Transform* label =
            screen ? screen->transform().Find("EnvironmentDebug") : nullptr) {
        auto* debug = label->gameObject().AddComponent<zelk::EnvironmentDebug>();
        debug->text = label->gameObject().GetComponent<engine::Text>();
    }
}

// [SECTION] Game-play scene

// The runway, in world units: contestants face and walk +Z. Lanes by contestant (0 the player,
// 1 to 3 the bots), all starting at z = 2.3: a step short of the map's start point at z = 3.2,
// whose trigger the player must walk into, and a short walk from the first line at z = 5, so
// that the first cards come a few seconds after start.
constexpr float kLaneX[4] = {-0.8f, -2.4f, 0.8f, 2.4f};
constexpr float kStartZ = 2.3f;
// The map progress column the player climbs at the end of a level, in world height.
constexpr float kClimbBottom = 0.75f;
constexpr float kClimbTop = 2.25f;
// The camera rig: its distance ahead of the player, its yaw once it follows, and its local x at
// home (the follow pose has 0.098).
constexpr float kRigDistance = 8;
constexpr float kFollowRigYaw = 194.6f;
constexpr float kHomeRigX = -0.8f;
// The camera inside the rig for the rating show. The rig then faces straight down the runway,
// 8 ahead of the contestants on the tour and 2 ahead once it closes in; the camera stands behind
// it so that it stays about 9 from them, over the runway's middle, short of the stage at the
// runway's end and low enough to look through the last arch, and it widens its view to take in
// the four side by side. Its height keeps it well under that arch's crown when it passes under
// to the ranking and back out for the summary, even with the rig raised on the top podium.
constexpr engine::Vec3 kTourCameraPosition{-0.8f, 0.9f, -1.2f};
constexpr float kClosedInCameraZ = -7.2f;
constexpr float kShowCameraPitch = 6;
constexpr float kShowFieldOfView = 68;
constexpr float kShowCameraSeconds = 1;
constexpr float kCloseInCameraSeconds = 0.5f;

// The daily reward, online gift and achievement catalogues of the run, and the online gifts'
// wait start, which the game manager keeps across scenes.
RetentionContent RetentionContentOfTheRun() {
    RetentionContent content;
    GameManager* gm = GameManager::FindInstance();
    if (!gm) return content;
    content.dailyRewardData = gm->dailyRewardData;
    content.onlineRewardData = gm->onlineRewardData;
    content.achievementData = gm->achievementData;
    content.topicData = gm->topicData;
    engine::Ref<GameManager> manager(gm);
    content.getRequireTime = [manager] {
        return manager ? manager->requireTime : engine::WallClock::Now();
    };
    content.setRequireTime = [manager](engine::DateTime time) {
        if (manager) manager->requireTime = time;
    };
    return content;
}

void BuildGamePlayScene(engine::Scene&) {
    auto* level = AddTagged<GamePlayManager>("GamePlayManager", GamePlayManager::kTag);
    // Every level shares the run's catalogues.
    if (const GameManager* gm = GameManager::FindInstance()) {
        level->allModelData = gm->allModelData;
        level->customizeData = gm->customizeData;
    }
    AddLevelParts(*level);
    BotSpawner* spawner = level->botSpawner.get();
    RatingShow* show = level->ratingShow.get();
    LevelResults* results = level->results.get();

    // The scene's listener stays off while the loading screen is up.
    auto* listener = GameObject::Create("Audio Listener")->AddComponent<engine::AudioListener>();
    listener->SetEnabled(false);

    // Light and camera. The rig stands ahead of the player and looks back up the runway, so
    // the contestants walk towards the viewer; the player's opening move hangs it on the
    // player and eases it to its follow pose (rig yaw 194.6 degrees, local x 0.098). The camera
    // inside the rig turns that yaw back to straight down the runway and sits over the runway's
    // middle, so all four lanes stay in view; at home the rig frames the player alone.
    GameObject* sun = GameObject::Create("Directional Light");
    sun->transform().SetLocalEulerAngles({50, 160, 0});
    sun->AddComponent<engine::Light>()->intensity = 1.1f;
    GameObject* rig = GameObject::Create("CameraRig");
    rig->AddComponent<CameraController>();
    rig->transform().localPosition = {kLaneX[0] + kHomeRigX, 0, kStartZ + kRigDistance};
    rig->transform().SetLocalEulerAngles({0, kFollowRigYaw, 0});
    GameObject* cameraObject = GameObject::Create("Main Camera", &rig->transform());
    cameraObject->tag = "MainCamera";
    cameraObject->transform().localPosition = {-0.83f, 3.1f, 0};
    cameraObject->transform().SetLocalEulerAngles({17, 180 - kFollowRigYaw, 0});
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    camera->fieldOfView = 55;
    camera->backgroundColor = {0.98f, 0.86f, 0.95f, 1};
    level->_playerCamera = rig;
    engine::Ref<engine::Camera> showCamera(camera);
    show->frameRatingShow = [showCamera](int step) {
        if (!showCamera) return;
        engine::Transform& t = showCamera->transform();
        if (step == 3) {
            // Back as far as the rig comes forward.
            engine::tween::LocalMoveZ(t, kClosedInCameraZ, kCloseInCameraSeconds);
            return;
        }
        // With the rig's own turn, after its first pause.
        const float delay = RatingShow::kTourFirstMoveSeconds;
        engine::tween::LocalMove(t, kTourCameraPosition, kShowCameraSeconds).SetDelay(delay);
        engine::tween::LocalRotate(t, {kShowCameraPitch, 0, 0}, kShowCameraSeconds).SetDelay(delay);
        engine::tween::To([showCamera] { return showCamera ? showCamera->fieldOfView : 0.0f; },
                          [showCamera](float fov) {
                              if (showCamera) showCamera->fieldOfView = fov;
                          },
                          kShowFieldOfView, kShowCameraSeconds)
            .SetDelay(delay)
            .SetTarget(&showCamera->gameObject());
    };

    // The interface: the game-play layout, with the figures' name plates at its back.
    GameObject* hud = CanvasWithLayout("Layouts/GamePlay.json");
    level->ui = BuildGamePlayInterface(hud);
    if (hud) BuildRetentionFeatures(*hud, level->ui, RetentionContentOfTheRun());
    // The rating pop-up over the interface, under the loading cover.
    if (level->ui.homeScreen) AddRatingPrompt(*level->ui.homeScreen, 5);
    AddCreativeTool(*level);
    PutInterAdsBehind(hud,
                      {"Home/CustomizeButton", "Home/QueenButton", "NextTopic/HomeButton",
                       "NextTopic/CustomizeButton", "NextTopic/QueenButton"},
                      OnClickInterAds::WhatIsScene::Home);
    if (hud) {
        spawner->overheadRoot =
            hud->transform().Find("Names") ? &hud->transform().Find("Names")->gameObject() : hud;
    }
    level->characterNameImg = {"Sprites/UI/panel_pink.png", "Sprites/UI/panel_white.png",
                               "Sprites/UI/panel_cream.png", "Sprites/UI/panel_lavender.png"};

    // The ruby flight goes from the result screens to the wallet counter.
    if (hud) {
        auto node = [hud](const char* path) -> GameObject* {
            engine::Transform* t = hud->transform().Find(path);
            return t ? &t->gameObject() : nullptr;
        };
        results->rubyTemplate = node("RubyFlight/Ruby");
        results->spawnPos = node("RubyFlight/Spawn");
        results->walletPos = node("Ruby/Icon");
    }
    // The column the player's figure climbs beside the map progress bar: from the top podium's
    // height up by the figure's own height.
    GameObject* climbFrom = GameObject::Create("MapProgressFirstPoint");
    climbFrom->transform().localPosition = {0, kClimbBottom, 0};
    GameObject* climbTo = GameObject::Create("MapProgressFinalPoint");
    climbTo->transform().localPosition = {0, kClimbTop, 0};
    results->mapProgressFirstPoint = climbFrom;
    results->mapProgressFinalPoint = climbTo;

    level->gamePlaySound = GameObject::Create("GamePlaySound")->AddComponent<GamePlaySound>();
    level->ui.BindSound(*level->gamePlaySound);
    AddClicks(hud);

    auto* characters = GameObject::Create("CharacterManager")->AddComponent<CharacterManager>();
    level->characterManager = characters;
    level->scoreManager = GameObject::Create("ScoreManager")->AddComponent<ScoreManager>();
    auto* runway = GameObject::Create(MapManager::kObjectName)->AddComponent<MapManager>();
    runway->gamePlay = level;
    level->mapManager = runway;
    engine::Ref<MapManager> runwayRef(runway);
    // The map of the current map number arrives later; its named nodes (start point, line ends,
    // podiums and their rank looks) are the runway's.
    level->bindMap = [runwayRef](GameObject& map) {
        if (runwayRef) runwayRef->BindMap(map);
    };

    // The contestants: the player at its lane, the bots' spawn points beside it. The template is
    // read at once: the player stands on the home screen from the first frame, and the bots are
    // made from the same template later.
    spawner->botTemplate = LoadContestantTemplate("GamePlay");
    if (spawner->botTemplate) {
        Player* player = MakePlayerFigure(*spawner->botTemplate);
        player->transform().localPosition = {kLaneX[0], 0, kStartZ};
        if (spawner->overheadRoot) BuildOverheadUI(*player, *spawner->overheadRoot, camera);
        level->characters = {player};
    }
    for (int k = 0; k < BotSpawner::kBots; ++k) {
        GameObject* spawn = GameObject::Create(engine::Str("BotPos_", k));
        spawn->transform().localPosition = {kLaneX[k + 1], 0, kStartZ};
        spawner->botPos[size_t(k)] = spawn;
    }

    // The item stations: four cards on the card panel; their authored places are the places
    // the stations shuffle them between.
    auto* items = GameObject::Create("ItemManager")->AddComponent<ItemManager>();
    level->itemManager = items;
    if (hud) {
        if (engine::Transform* panel = hud->transform().Find("Cards")) {
            level->uiItemPanel = &panel->gameObject();
            for (int k = 0; k < 4; ++k) {
                engine::Transform* card = panel->Find(engine::Str("Card_", k));
                if (!card) continue;
                auto* control = card->gameObject().AddComponent<ChoseItem>();
                control->BindMarks();
                level->uiItems[size_t(k)] = &card->gameObject();
                engine::Transform* holder = card->Find("Holder");
                level->uiItemsHolder[size_t(k)] = holder ? &holder->gameObject() : nullptr;
                level->itemPos.push_back({card->localPosition.x, card->localPosition.y});
            }
        }
    }

    GameObject* screen = CanvasWithLayout("Layouts/GamePlayLoading.json", 10);
    auto* loading = GameObject::Create("FakeLoadingScene")->AddComponent<FakeLoadingScene>();
    loading->fakeLoadingCanvas = screen ? &screen->transform().root()->gameObject() : nullptr;
    loading->fakeFill = FindImage(screen, "LoadingBar/Fill");
    if (engine::Transform* tip = screen ? screen->transform().Find("Tip") : nullptr)
        loading->tip = tip->gameObject().GetComponent<engine::Text>();
    loading->mainAudioListener = listener;
    loading->gamePlayManager = level;
}

void BuildTransitionScene(engine::Scene&) {
    GameObject* screen = CanvasWithLayout("Layouts/Transition.json");
    GameObject::Create("Audio Listener")->AddComponent<engine::AudioListener>();
    auto* change = AddTagged<ChangeSceneManager>("ChangeSceneManager", ChangeSceneManager::kTag);
    change->fill = FindImage(screen, "LoadingBar/Fill");
}

}  // namespace

void RegisterGameScenes() {
    engine::SceneManager::AddScene(kStartupScene, "Startup", BuildStartupScene);
    engine::SceneManager::AddScene(kGamePlayScene, "GamePlay", BuildGamePlayScene);
    RegisterCustomizeScene([] {
        const GameManager* gm = GameManager::FindInstance();
        return gm ? CustomizeCatalogues{gm->allModelData, gm->customizeData}
                  : CustomizeCatalogues{};
    });
    RegisterQueenEventScene([] {
        const GameManager* gm = GameManager::FindInstance();
        return QueenEventContent{gm ? gm->queenEventData : nullptr, gm ? gm->allModelData : nullptr,
                                 [](GameObject& screen) { AddClicks(&screen); }};
    });
    engine::SceneManager::AddScene(kTransitionScene, "Transition", BuildTransitionScene);
}
