/*
 * Turns a tap on its own object's button into a claim of one win animation, then puts the offer
 * away and tells its owner.
 */
#include "ui/onclick_change_anim.h"

#include "engine/core/log.h"
#include "engine/ui/ui.h"

void OnclickChangeAnim::Start() {
    button_ = gameObject().GetComponent<engine::Button>();
    if (!button_) {
        engine::LogWarning("OnclickChangeAnim: ", name(), " has no button");
        return;
    }
    engine::Ref<OnclickChangeAnim> self(this);
    // The number is kept so that OnDestroy can take this one listener off the button.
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
    if (claims) claims->UICallClaimWinReward(kRewardAnimation, winAnimIndex, 0, kRewardWinAnim);
    if (rewardPanel) {
        rewardPanel->transform().localScale = engine::Vec3::Zero();
        rewardPanel->SetActive(false);
    }
    // Runs last, so the owner finds the claim made and the panel already away.
    if (onClosed) onClosed();
}
