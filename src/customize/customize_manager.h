// The customization scene's controller. The game's flow hands it the profile and itself when
// the scene starts (GetData) and then starts it (StartShowData). The screens that list,
// preview and unlock models and effects are built on these two entry points.
#pragma once

#include "flow/scene_flow.h"

class CustomizeManager : public SceneController {
  public:
    static constexpr const char* kTag = "CustomizeManager";

    CustomizeManager() : SceneController(kCustomizeScene) {}

    bool shown = false;  // StartShowData ran

    void GetData(UserData& data, GameFlow& manager);

    // The seam: GetData, then the scene's start.
    void ReceiveData(UserData& data, GameFlow& manager) override { GetData(data, manager); }
    void StartScene() override;
    bool IsSceneReady() const override;
    void StartShowData();
    // The home button: back to the game-play scene.
    void BackToHomeScene();
};
