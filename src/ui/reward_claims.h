// What the reward offer's claim buttons ask of the level: a claim, paid for with a rewarded ad.
// The level's results implement it; the offer holds it as a Ref, so a tap that arrives after
// the level has gone does nothing. It lets ui/ forward claims without including level/.
#pragma once

#include <memory>

#include "engine/core/object.h"

// The reward offer's card kinds as a claim names them, and the animation kinds of a claimed
// animation.
enum RewardItem : int { kRewardModel = 0, kRewardEffect = 1, kRewardAnimation = 2 };
enum RewardAnim : int { kRewardWinAnim = 0, kRewardWalkAnim = 1 };

class RewardClaims {
  public:
    // `item` 0 is a model, 1 an effect of `effectType` (0 body, 1 blink, 2 foot), 2 an animation
    // (`animType` 1 walk, 0 win); `index` is the model, effect or animation. Once the ad is
    // watched the item is the player's, worn, and saved.
    virtual void UICallClaimWinReward(int item, int index, int effectType, int animType) = 0;

    // The implementing object's life token, so that engine::Ref<RewardClaims> reads as null
    // once the level is gone.
    virtual const std::shared_ptr<engine::LifeToken>& lifeToken() const = 0;

  protected:
    ~RewardClaims() = default;
};
