// The player's own figure: a Character that also makes the opening camera move of a level,
// rises beside the map-progress bar, sparkles on an upgrade and dances; and the operations the
// capture scene dresses and poses it with. Plus the two small components of figures: the foot
// contact that fires footstep particles, and the drag-to-turn control.
#pragma once

#include <string>

#include "characters/character.h"
#include "engine/tween/tween.h"

namespace engine {
class Camera;
}

class Player : public Character {
  public:
    engine::Ref<engine::GameObject> characterRender;  // the visible body node
    engine::Ref<engine::GameObject> cameraHolder;     // the camera hangs here for the opening
    engine::Ref<engine::ParticleSystem> upgradeEffect;
    engine::Tween movingUpTween;  // the running rise

    void Start() override;  // takes the mover and the world forward

    // The opening move: the camera goes under cameraHolder (keeping its world placement), the
    // body turns to face forward over 0.5 s, then the walk starts while the camera eases to
    // its follow placement over 2.2 s.
    void ShowStartGame(engine::GameObject& mainCamera);
    // Rises to world height `moveValue` over 1.5 s after 0.65 s; StopMovingUp stops it where
    // it is (before it starts, too).
    void StartMovingUp(float moveValue);
    void StopMovingUp();
    void ShowUpgradeEffect();
    void ShowAnimCheckMapProgress();  // "DanceTrigger"

    // Capture scene: loads the item at `itemPath`, wears it, collects its animator and poses
    // everything in "Idle {animIdex}". A failed load logs "Failed to load!".
    void DemoSceneEquipItemByPath(const std::string& itemPath, int animIdex);
    void SyncAnim(int animIdex);
    // Waits until an item animator is listed, then plays "Idle {animIdex}" from its start on
    // the body ("Speed" 0) and on every item animator.
    engine::Routine ResetAnim(int animIdex);
    // `anim` "Win" or "Idle": play `animName` from its start everywhere; "Walk": "Speed" 0.5
    // first. Other kinds: nothing.
    void PlayAnim(const std::string& animName, const std::string& anim);
};

// On each foot of a figure: when the foot comes down on a surface tagged "Map" (a collider of
// a "Map" object within kReach below the sole), the owning character plays that foot's step
// particle at the foot's x and z on the ground.
class CallPlayerTriggerGround : public engine::Component {
  public:
    static constexpr float kReach = 0.06f;

    engine::Ref<Character> character;
    bool whatIsFoot = false;  // set for the right foot

    void FixedUpdate() override;

  private:
    bool touching_ = true;  // a foot that starts planted does not fire
};

// Drag to turn a figure: while the pointer is held, a press that hits an object tagged "Player"
// selects it, and horizontal pointer movement turns it about the world vertical axis.
class RotationObject : public engine::Component {
  public:
    engine::Ref<engine::GameObject> clickSelectedItem;
    float rotSpeed = 1;  // degrees per unit of pointer movement
    engine::Ref<engine::Camera> mainCam;

    void Update() override;  // gathers the pointer's movement between physics steps
    void FixedUpdate() override;

  private:
    float pendingDrag_ = 0;  // horizontal pointer movement since the last step
};
