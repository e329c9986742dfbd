// The claim button of a win-animation card in the reward offer. The offer puts one on the button
// of every win-animation card it builds; a tap claims that win animation from the level (paid
// for with a rewarded ad there) and closes the offer.
#pragma once

#include <functional>

#include "engine/core/object.h"
#include "ui/reward_claims.h"

namespace engine {
class Button;
}

class OnclickChangeAnim : public engine::Component {
  public:
    engine::Ref<RewardClaims> claims;
    int winAnimIndex = 0;
    // The offer panel, put away after the claim.
    engine::Ref<engine::GameObject> rewardPanel;
    // Runs once the panel is put away (the offer gives back its hold of the game clock).
    std::function<void()> onClosed;

    // Hooks the button of its own object; without one it warns and does nothing.
    void Start() override;
    void OnDestroy() override;
    void OnClick();

  private:
    engine::Ref<engine::Button> button_;
    int listener_ = 0;
};
