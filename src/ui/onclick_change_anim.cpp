#include "ui/onclick_change_anim.h"

#include "engine/core/log.h"
#include "engine/ui/ui.h"

namespace {

// The claim kinds of the level's reward claim.
constexpr int kClaimAnimation = 2;
constexpr int kWinAnimation = 0;

}  // namespace

void OnclickChangeAnim::Start() {
    button_ = gameObject().GetComponent<engine::Button>();
    if (!button_) {
        engine::LogWarning("OnclickChangeAnim: ", name(), " has no button");
        return;
    }
    engine::Ref<OnclickChangeAnim> self(this);
    listener_ = button_->onClick.Add([self] {
        if (self) self->OnClick();
    });
}

void OnclickChangeAnim::OnDestroy() {
    if (button_ && listener_) button_->onClick.Remove(listener_);
    listener_ = 0;
}

void OnclickChangeAnim::OnClick() {
    // The effect type means nothing for an animation.
    if (gamePlayManager)
        gamePlayManager->UICallClaimWinReward(kClaimAnimation, winAnimIndex, 0, kWinAnimation);
    if (rewardPanel) {
        rewardPanel->transform().localScale = engine::Vec3::Zero();
        rewardPanel->SetActive(false);
    }
}
