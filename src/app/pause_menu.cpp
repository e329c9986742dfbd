/*
 * Toggles between a running game and one whose clock is held behind a panel. The time hold is the
 * only record of the paused state, so Pause and Resume change the hold and the panel's visibility
 * together.
 */
#include "app/pause_menu.h"

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/ui/ui.h"

namespace app {

PauseMenu* PauseMenu::Create() {
    engine::GameObject* object = engine::GameObject::Create("PauseMenu");
    engine::DontDestroyOnLoad(object);
    return object->AddComponent<PauseMenu>();
}

void PauseMenu::Awake() {
    engine::GameObject* canvas = engine::GameObject::Create("PauseCanvas", &transform());
    canvas->AddComponent<engine::Canvas>()->sortOrder = kCanvasSortOrder;
    panel_ = engine::LoadLayout(kLayout, &canvas->transform());
    // Without a layout the panel stays null and Pause refuses, so the clock is never held with
    // nothing on screen to explain it.
    if (!panel_) return;
    panel_->SetActive(false);
    // The click handler captures a Ref and tests it, so it does not call into a component that is
    // gone.
    engine::Ref<PauseMenu> self(this);
    if (engine::Transform* button = panel_->transform().Find("Panel/CloseButton")) {
        if (auto* play = button->gameObject().GetComponent<engine::Button>())
            play->onClick.Add([self] {
                if (self) self->Resume();
            });
    }
}

void PauseMenu::Update() {
    // On the unscaled clock like all input: a held clock does not stop the key that frees it.
    if (!engine::Input::GetKeyDown(engine::KeyCode::P)) return;
    if (paused())
        Resume();
    else
        Pause();
}

void PauseMenu::Pause() {
    if (!panel_ || paused()) return;
    hold_.Hold();
    panel_->SetActive(true);
    engine::Log("PauseMenu: paused by the player");
}

void PauseMenu::Resume() {
    if (!paused()) return;
    hold_.Release();
    if (panel_) panel_->SetActive(false);
    engine::Log("PauseMenu: the game goes on");
}

}  // namespace app
