// What the game-play screen's buttons ask of the level. The level controller implements it; the
// interface holds it as a Ref, so a tap that arrives after the level has gone does nothing. It
// lets ui/ forward taps without including level/.
#pragma once

#include <memory>

#include "engine/core/object.h"

// The reward offer's card kinds as a claim names them, and the animation kinds of a claimed
// animation.
enum RewardItem : int { kRewardModel = 0, kRewardEffect = 1, kRewardAnimation = 2 };
enum RewardAnim : int { kRewardWinAnim = 0, kRewardWalkAnim = 1 };

class GamePlayActions {
  public:
    // The start button: the player walks to the start point.
    virtual void StartGame() = 0;
    // The equip-now button: the round ends on the next frame.
    virtual void EquipItemNow() = 0;
    // A card tap: 0 to 3 pick that card, 4 is the ad-unlock area of card 3.
    virtual void OnClickItem(int index) = 0;
    // The customization hint was seen and closed.
    virtual void ShowSuggestCustomizeDone() = 0;
    // The scene buttons: home (a new level, or the queen event for a queen), customization and
    // the queen event.
    virtual void CombackHome() = 0;
    virtual void GoCustomize() = 0;
    virtual void GoQueenEvent() = 0;
    // The connectivity check passed: the loading screen may go on.
    virtual void MarkHadInternet() = 0;

    // [SECTION] The result screens

    // Pays the place's rubies in 10 pieces that fly to the wallet.
    virtual void GetRuby() = 0;
    // The doubled reward of the bonus ad: twice the place's rubies in 15 pieces.
    virtual void GetRubyReward() = 0;
    // The doubled reward of the bonus ad: the level's stars once more.
    virtual void GetStarReward() = 0;
    // After the win screen: the camera turns back up the runway, then the map progress shows.
    virtual void GotoStep4() = 0;
    // The lose screen's replay: to the queen-event scene.
    virtual void ReplayTopic() = 0;
    // The map progress has shown (and its new-map popup, if one opened, was closed): the topic
    // progress, and then the end-of-level screens are done.
    virtual void CompareDone() = 0;
    // A reward offer's claim, paid for with a rewarded ad. `item` 0 is a model, 1 an effect of
    // `effectType` (0 body, 1 blink, 2 foot), 2 an animation (`animType` 1 walk, 0 win);
    // `index` is the model, effect or animation.
    virtual void UICallClaimWinReward(int item, int index, int effectType, int animType) = 0;

    // The implementing object's life token, so that engine::Ref<GamePlayActions> reads as null
    // once the level is gone.
    virtual const std::shared_ptr<engine::LifeToken>& lifeToken() const = 0;

  protected:
    ~GamePlayActions() = default;
};
