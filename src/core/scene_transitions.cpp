/*
 * Runs the loading side of scene changes as coroutines. The start-up controller applies saved
 * settings, waits for consent and loads game play; the transition controller loads whichever scene
 * it is told to. Game play then opens behind FakeLoadingScene, which waits on flags of
 * GamePlayManager before it closes and raises onFakeLoadingDone.
 */
#include "core/scene_transitions.h"

#include "core/game_manager.h"
#include "engine/audio/audio.h"
#include "engine/core/scene.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"
#include "level/game_play_manager.h"
#include "records/user_data.h"
#include "zelk/services/consent_flow.h"
#include "zelk/services/game_settings.h"

namespace {

// Fills `image` to `amount` over `seconds`; the tween dies with the image.
void TweenFill(engine::Image& image, float amount, float seconds) {
    engine::Ref<engine::Image> target(&image);
    engine::tween::To([target] { return target ? target->fillAmount() : 0.0f; },
                      [target](float v) {
                          if (target) target->SetFillAmount(v);
                      },
                      amount, seconds)
        .SetTarget(&image);
}

}  // namespace

engine::Routine LoadSceneInBackground(int sceneIndex) {
    co_await engine::NextFrame();
    auto load = engine::SceneManager::LoadSceneAsync(sceneIndex);
    // With no load to follow, the routine ends and activates nothing.
    if (!load) co_return;
    load->allowSceneActivation = false;
    while (!load->isDone()) {
        if (load->progress() >= 0.9f) load->allowSceneActivation = true;
        co_await engine::NextFrame();
    }
}

// [SECTION] Start-up scene

void LoadingSceneManager::Start() {
    StartRoutine(StartUp());
}

void LoadingSceneManager::LoadingScene(int sceneIndex) {
    StartRoutine(LoadSceneInBackground(sceneIndex));
}

engine::Routine LoadingSceneManager::StartUp() {
    // The remote values saved by the previous run apply before anything reads a setting.
    zelk::GameSettings::Instance().LoadFromPersistentData();
    co_await zelk::ConsentFlow::ShowConsentFlowUI();
    // The fill is not awaited: the load starts at once while the bar moves to half.
    if (fill) TweenFill(*fill, 0.5f, 2.0f);
    StartRoutine(LoadSceneInBackground(kGamePlayScene));
}

// [SECTION] Transition scene

void ChangeSceneManager::LoadingScene(int sceneIndex) {
    StartRoutine(LoadSceneInBackground(sceneIndex));
}

// [SECTION] Game-play loading screen

std::string_view FakeLoadingScene::TipForPlay(int playTime) {
    // C++ remainders keep the sign, hence the second + count. With 5 tips, play 6 gives 0, the
    // first tip again, and play 0 gives -1, then 4, the last tip.
    const int count = static_cast<int>(kTips.size());
    return kTips[size_t(((playTime - 1) % count + count) % count)];
}

void FakeLoadingScene::Start() {
    GameManager* gm = GameManager::FindInstance();
    if (tip && gm && gm->userData) tip->text = std::string(TipForPlay(gm->userData->playTime));
    // The flag lives on GameManager, which outlasts the scene, so later screens keep their
    // authored fill.
    if (gm && !gm->fakeLoading) {
        // The first game-play screen of the run continues where the start-up bar stopped.
        gm->fakeLoading = true;
        if (fakeFill) fakeFill->SetFillAmount(0.5f);
    }
    StartRoutine(Loading());
}

engine::Routine FakeLoadingScene::Loading() {
    co_await engine::WaitUntil([this] { return gamePlayManager && gamePlayManager->hadInternet; });
    if (fakeFill) TweenFill(*fakeFill, 1.0f, 2.0f);
    // Matches the 2-second fill, so the bar can fill before the screen closes; a slower map holds
    // the screen longer.
    co_await engine::Wait(2.0f);
    co_await engine::WaitUntil([this] { return gamePlayManager && gamePlayManager->loadMapDone; });
    if (fakeLoadingCanvas) fakeLoadingCanvas->SetActive(false);
    if (mainAudioListener) mainAudioListener->SetEnabled(true);
    // The wait above has just found gamePlayManager set, so it is used unchecked here.
    gamePlayManager->FirstPlayCheck();
    gamePlayManager->fakeLoadingDone = true;
    if (myAdController) myAdController->SetActive(true);
    // Raised last, so listeners find fakeLoadingDone already true.
    onFakeLoadingDone.Invoke();
}
