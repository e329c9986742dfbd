// Screen-fit helpers: small components that adapt an object to the window's shape and serve
// simple buttons. The window's shape is its real drawable size (engine::Screen), which the
// window keeps current as it is resized.
//   ScallingBySceneRatio      scales its object uniformly by k each time it is enabled
//   ScallingGridBySceneRatio  narrows (or widens) a grid's gaps by what its cells would lose at k
//   ResetScale                sets its object's scale back to 1 when it starts
//   UIMenu::StartScene        loads a scene by its name in place of the current one
//   OnClickParticle           plays a particle effect when its button is tapped
// where k = (window width / window height) / design ratio, the design ratio being
// defaultScreenWidth / defaultScreenHeight: below 1 on a screen narrower than the design, above
// 1 on a wider one. Layouts and prefabs may carry the first four by their names.
#pragma once

#include <string_view>

#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {
class GridLayoutGroup;
class ParticleSystem;
}  // namespace engine

// k for a window of `width` x `height` pixels against a design ratio; 1 for an empty window or
// a design ratio that is not positive.
float SceneRatioFactor(float designRatio, int width, int height);

class ScallingBySceneRatio : public engine::Component {
  public:
    float defaultScreenWidth = 1080;
    float defaultScreenHeight = 1920;
    float defaultSceneRatio = 0;  // 0: derived from the design resolution when enabled

    // Derives the ratio when it is 0, then scales the object to (k, k, k) at the end of the
    // frame, once the window's size for this frame is known.
    void OnEnable() override;

  private:
    engine::Routine ScaleAtEndOfFrame();
};

class ScallingGridBySceneRatio : public engine::Component {
  public:
    float defaultScreenWidth = 1080;
    float defaultScreenHeight = 1920;
    float defaultSceneRatio = 0;                // always derived from the design resolution
    engine::Ref<engine::GridLayoutGroup> grid;  // the grid on the same object when not set

    // spacing -= cell size - cell size x k, on each axis; the cells keep their size.
    void Start() override;
};

class ResetScale : public engine::Component {
  public:
    void Start() override;
};

namespace UIMenu {
// Loads the scene registered as `sceneName` in place of the current ones; an unknown name is
// logged and changes nothing.
void StartScene(std::string_view sceneName);
}  // namespace UIMenu

class OnClickParticle : public engine::Component {
  public:
    engine::Ref<engine::ParticleSystem> particleSystem;  // the one on this object when not set

    void OnClickPlayParticle();
};

// Makes the helpers readable from layouts and prefabs ("ScallingBySceneRatio" with its three
// numbers, "ScallingGridBySceneRatio" with the first two, "ResetScale", "OnClickParticle").
void RegisterScreenFitComponents();
