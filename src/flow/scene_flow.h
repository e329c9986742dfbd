// The seam between the game's flow and the controller of each scene. The flow (core/'s
// GameManager) survives every scene; each scene brings one controller, which registers itself
// by build index when it wakes. When a scene has loaded, the flow finds its controller here
// (waiting until it has woken), hands it the profile and itself, starts it, and asks whether it
// is ready. Adding a scene needs its controller, in its own folder, and its builder, in scenes/
// or registered by that folder itself (customize/customize_scene.h); the flow does not change.
// Controllers reach the flow only through GameFlow, so the arrows point one way: core includes
// the scene folders, they include this header only.
#pragma once

#include "engine/core/object.h"

struct UserData;
class Wallet;

// Scenes by build index.
enum SceneIndex : int {
    kStartupScene = 0,
    kGamePlayScene = 1,
    kCustomizeScene = 2,
    kQueenEventScene = 3,
    kTransitionScene = 4,
};

// What a scene's controller may ask of the game's flow. The one live instance is a component
// that lives for the whole run (GameManager).
class GameFlow : public engine::Component {
  public:
    // Writes the profile now; every feature calls it right after changing the profile.
    virtual void SaveUserData() = 0;
    // The one wallet over the profile (records/wallet.h): every currency change goes through
    // it. It lives as long as the flow.
    virtual Wallet& GetWallet() = 0;
    // Goes to scene `sceneIndex` through the transition scene.
    virtual void CallLoadScene(int sceneIndex) = 0;
};

// The base of every scene controller. Per load of its scene the flow calls, in this order:
// ReceiveData once the controller has woken, then StartScene; IsSceneReady afterwards.
class SceneController : public engine::Component {
  public:
    // The woken controller of scene `buildIndex`, or null.
    static SceneController* Find(int buildIndex);
    template <class T>
    static T* Find(int buildIndex) {
        return dynamic_cast<T*>(Find(buildIndex));
    }

    int buildIndex() const { return buildIndex_; }

    // What the flow handed over. The profile is one object that keeps its address for the
    // whole run, so the pointer never dangles; the flow is held by reference-that-knows.
    UserData* userData = nullptr;
    engine::Ref<GameFlow> gameManager;

    // Receives what the scene is handed: by default the profile and the flow.
    virtual void ReceiveData(UserData& profile, GameFlow& flow);
    // Starts the scene; by default nothing more to do.
    virtual void StartScene() {}
    // True once the scene has fully started (headless runs and tests wait on it).
    virtual bool IsSceneReady() const { return true; }

    // Registration: a second controller for one build index at once is a programming error.
    void Awake() override;
    void OnDestroy() override;

  protected:
    explicit SceneController(int buildIndex) : buildIndex_(buildIndex) {}

  private:
    int buildIndex_;
};
