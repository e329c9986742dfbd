/*
 * Fits objects to the window through one factor, k, which is applied either to an object's scale
 * or to a grid's gaps. The window is read when a component is enabled or started, so a later
 * resize changes nothing until ScallingBySceneRatio is enabled again. The registration at the end
 * ties the components to the names that layouts use.
 */
#include "shell/screen_fit.h"

#include "engine/assets/prefab.h"
#include "engine/core/json_fields.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/screen.h"
#include "engine/particles/particles.h"
#include "engine/ui/ui.h"

float SceneRatioFactor(float designRatio, int width, int height) {
    // Written as !(x > 0) so that a NaN ratio is caught too.
    if (width <= 0 || height <= 0 || !(designRatio > 0)) return 1;
    // A 1080 x 2400 window against 1080 / 1920 gives 0.45 / 0.5625 = 0.8.
    return (static_cast<float>(width) / static_cast<float>(height)) / designRatio;
}

namespace {

float DesignRatio(float width, float height) {
    // The 0 for a bad height makes SceneRatioFactor answer 1, which means no scaling.
    return height > 0 ? width / height : 0;
}

float WindowFactor(float designRatio) {
    return SceneRatioFactor(designRatio, engine::Screen::width, engine::Screen::height);
}

}  // namespace

void ScallingBySceneRatio::OnEnable() {
    // A ratio read from the layout wins over the two sizes, and a derived one is kept for later
    // enables.
    if (defaultSceneRatio == 0)
        defaultSceneRatio = DesignRatio(defaultScreenWidth, defaultScreenHeight);
    StartRoutine(ScaleAtEndOfFrame());
}

engine::Routine ScallingBySceneRatio::ScaleAtEndOfFrame() {
    co_await engine::EndOfFrame();
    const float k = WindowFactor(defaultSceneRatio);
    // Assigned, not multiplied, so repeated enabling does not compound.
    transform().localScale = {k, k, k};
}

void ScallingGridBySceneRatio::Start() {
    defaultSceneRatio = DesignRatio(defaultScreenWidth, defaultScreenHeight);
    if (!grid) grid = gameObject().GetComponent<engine::GridLayoutGroup>();
    if (!grid) {
        engine::LogWarning("ScallingGridBySceneRatio: ", gameObject().name, " has no grid");
        return;
    }
    const float k = WindowFactor(defaultSceneRatio);
    // With cells of 200, a gap of 20 and k = 0.8 the gap becomes 20 - (200 - 160) = -20. It
    // subtracts from the current gap, so a second run would shift it again.
    grid->spacing.x -= grid->cellSize.x - grid->cellSize.x * k;
    grid->spacing.y -= grid->cellSize.y - grid->cellSize.y * k;
}

void ResetScale::Start() {
    transform().localScale = {1, 1, 1};
}

void UIMenu::StartScene(std::string_view sceneName) {
    const int index = engine::SceneManager::BuildIndexOf(sceneName);
    if (index < 0) {
        engine::LogWarning("UIMenu: no scene named ", sceneName);
        return;
    }
    engine::SceneManager::LoadScene(index);
}

void OnClickParticle::OnClickPlayParticle() {
    if (!particleSystem) particleSystem = gameObject().GetComponent<engine::ParticleSystem>();
    if (particleSystem) particleSystem->Play();
}

void RegisterScreenFitComponents() {
    using engine::FieldReader;
    engine::RegisterComponent<ScallingBySceneRatio>(
        "ScallingBySceneRatio", [](ScallingBySceneRatio& c, const FieldReader& f) {
            f.Field("defaultScreenWidth", c.defaultScreenWidth);
            f.Field("defaultScreenHeight", c.defaultScreenHeight);
            f.Field("defaultSceneRatio", c.defaultSceneRatio);
        });
    // defaultSceneRatio is not read here because Start overwrites it.
    engine::RegisterComponent<ScallingGridBySceneRatio>(
        "ScallingGridBySceneRatio", [](ScallingGridBySceneRatio& c, const FieldReader& f) {
            f.Field("defaultScreenWidth", c.defaultScreenWidth);
            f.Field("defaultScreenHeight", c.defaultScreenHeight);
        });
    engine::RegisterComponent<ResetScale>("ResetScale");
    engine::RegisterComponent<OnClickParticle>("OnClickParticle");
}
