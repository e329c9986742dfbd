// The queen-event scene's controller. The game's flow hands it the profile and itself when the
// scene starts (GetData), then starts its display (StartShowData) and its road (StartLoadMap).
// The rank road and its medals are built on these entry points.
#pragma once

#include "flow/scene_flow.h"

class QueenEventManager : public SceneController {
  public:
    static constexpr const char* kTag = "QueenEventManager";

    QueenEventManager() : SceneController(kQueenEventScene) {}

    bool shown = false;      // StartShowData ran
    bool roadBuilt = false;  // StartLoadMap ran

    void GetData(UserData& data, GameFlow& manager);

    // The seam: GetData, then the scene's start.
    void ReceiveData(UserData& data, GameFlow& manager) override { GetData(data, manager); }
    void StartScene() override;
    bool IsSceneReady() const override;
    void StartShowData();
    // The home button: back to the game-play scene.
    void BackToHomeScene();
    void StartLoadMap();
};
