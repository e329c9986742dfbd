#include "scenes/game_scenes.h"

#include <memory>

#include "ads_game/my_ad_controller.h"
#include "core/game_manager.h"
#include "core/scene_transitions.h"
#include "customize/customize_manager.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/ui/ui.h"
#include "level/game_play_manager.h"
#include "queen_event/queen_event_manager.h"
#include "records/catalogue_loader.h"
#include "zelk/ads/ads_manager.h"
#include "zelk/services/consent_flow.h"
#include "zelk/services/environment_debug.h"
#include "zelk/services/ga_manager.h"
#include "zelk/services/game_settings.h"
#include "zelk/services/main_thread_dispatcher.h"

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
    // checks it against the catalogues, so they are bound before it wakes. It survives scene
    // loads: a later start-up scene's manager gives way to it and needs nothing bound.
    GameObject* managerObject = GameObject::Create("GameManager");
    managerObject->SetActive(false);
    auto* gm = managerObject->AddComponent<GameManager>();
    if (!GameManager::HasInstance()) {
        Catalogues catalogues = LoadCatalogues();
        gm->profileLimits = ProfileLimits::Of(catalogues.topicData, catalogues.allModelData,
                                              catalogues.customizeData, catalogues.queenEventData,
                                              catalogues.onlineRewardData);
        gm->topicData = std::make_shared<const TopicData>(std::move(catalogues.topicData));
        gm->queenEventData =
            std::make_shared<const QueenEventData>(std::move(catalogues.queenEventData));
        gm->gameSettings = &zelk::GameSettings::Instance();
    }
    managerObject->SetActive(true);

    // The framework services, in this order, each made by its Instance() when it is not live
    // yet. All but the consent flow are kept for the whole run, so a second start-up scene
    // finds them there; the consent flow and its popup belong to this scene.
    zelk::MainThreadDispatcher::Instance();
    zelk::ConsentFlow::Instance();
    zelk::GAManager::Instance();
    zelk::AdsManager::Instance();
    MyAdController::Instance();

    auto* loading = GameObject::Create("LoadingSceneManager")->AddComponent<LoadingSceneManager>();
    loading->fill = FindImage(screen, "LoadingBar/Fill");

    if (engine::Transform* label =
            screen ? screen->transform().Find("EnvironmentDebug") : nullptr) {
        auto* debug = label->gameObject().AddComponent<zelk::EnvironmentDebug>();
        debug->text = label->gameObject().GetComponent<engine::Text>();
    }
}

void BuildGamePlayScene(engine::Scene&) {
    auto* level = AddTagged<GamePlayManager>("GamePlayManager", GamePlayManager::kTag);

    // The scene's listener stays off while the loading screen is up.
    auto* listener = GameObject::Create("Audio Listener")->AddComponent<engine::AudioListener>();
    listener->SetEnabled(false);

    GameObject* screen = CanvasWithLayout("Layouts/GamePlayLoading.json", 10);
    auto* loading = GameObject::Create("FakeLoadingScene")->AddComponent<FakeLoadingScene>();
    loading->fakeLoadingCanvas = screen ? &screen->transform().root()->gameObject() : nullptr;
    loading->fakeFill = FindImage(screen, "LoadingBar/Fill");
    loading->mainAudioListener = listener;
    loading->gamePlayManager = level;
}

void BuildCustomizeScene(engine::Scene&) {
    CanvasWithLayout("Layouts/CustomizeScreen.json");
    GameObject::Create("Audio Listener")->AddComponent<engine::AudioListener>();
    AddTagged<CustomizeManager>("CustomizeManager", CustomizeManager::kTag);
}

void BuildQueenEventScene(engine::Scene&) {
    CanvasWithLayout("Layouts/QueenEventScreen.json");
    GameObject::Create("Audio Listener")->AddComponent<engine::AudioListener>();
    AddTagged<QueenEventManager>("QueenEventManager", QueenEventManager::kTag);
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
    engine::SceneManager::AddScene(kCustomizeScene, "Customize", BuildCustomizeScene);
    engine::SceneManager::AddScene(kQueenEventScene, "QueenEvent", BuildQueenEventScene);
    engine::SceneManager::AddScene(kTransitionScene, "Transition", BuildTransitionScene);
}
