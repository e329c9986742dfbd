// How the game moves between scenes. The start-up scene applies the saved settings, asks for
// consent and loads game play; every later change passes through the transition scene, which
// loads the destination in the background; the game-play scene opens behind a loading screen
// that waits for the connectivity gate and the runway map, then announces the end of loading.
#pragma once

#include <array>
#include <string_view>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "flow/scene_flow.h"

class GamePlayManager;
namespace engine {
class Image;
class AudioListener;
class Text;
}  // namespace engine

// Loads scene `sceneIndex` in place of the current one: waits a frame, starts the load with
// activation held back, and allows activation once the load has reached 0.9.
engine::Routine LoadSceneInBackground(int sceneIndex);

// The start-up scene's controller.
class LoadingSceneManager : public engine::Component {
  public:
    engine::Ref<engine::Image> fill;  // the start-up progress bar

    void Start() override;
    void LoadingScene(int sceneIndex);

  private:
    engine::Routine StartUp();
};

// The transition scene's controller. The flow tells it where to go (LoadingScene).
class ChangeSceneManager : public SceneController {
  public:
    static constexpr const char* kTag = "ChangeSceneManager";

    ChangeSceneManager() : SceneController(kTransitionScene) {}

    engine::Ref<engine::Image> fill;  // shown as authored; the code does not drive it

    void LoadingScene(int sceneIndex);
};

// The game-play scene's loading screen. Its tip changes with the play count, one true hint about
// the game each time.
class FakeLoadingScene : public engine::Component {
  public:
    static constexpr std::array<std::string_view, 5> kTips{
        "Tip: every card suits the topic, and the grandest look scores 5!",
        "Tip: the cards change places every round: read before you tap!",
        "Tip: your battle score turns into stars for the Queen road!",
        "Tip: likes fill the NEXT CITY bar and unlock new cities!",
        "Tip: 1st and 2nd place both win the battle!",
    };
    // The tip shown before play `playTime` (the first play shows the first tip).
    static std::string_view TipForPlay(int playTime);

    engine::Ref<engine::GameObject> fakeLoadingCanvas;
    engine::Ref<engine::Image> fakeFill;
    engine::Ref<engine::Text> tip;
    engine::Ref<engine::AudioListener> mainAudioListener;
    engine::Ref<GamePlayManager> gamePlayManager;
    engine::Ref<engine::GameObject> myAdController;  // inactive until loading is done

    // Raised each time a game-play loading screen has closed; listeners stay for the run.
    static inline engine::Event<> onFakeLoadingDone;

    void Start() override;

  private:
    engine::Routine Loading();
};
