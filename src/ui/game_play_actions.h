// What the game-play screen's buttons ask of the level. The level controller implements it; the
// interface holds it as a Ref, so a tap that arrives after the level has gone does nothing. It
// lets ui/ forward taps without including level/.
#pragma once

#include <memory>

#include "engine/core/object.h"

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
    // The ruby bonus went up a level: the player's figure plays its upgrade effect.
    virtual void ShowUpgradeEffect() = 0;
    // The rating show's continue button: the ranking's hold is cut short.
    virtual void ContinueRatingShow() = 0;

    // The implementing object's life token, so that engine::Ref<GamePlayActions> reads as null
    // once the level is gone.
    virtual const std::shared_ptr<engine::LifeToken>& lifeToken() const = 0;

  protected:
    ~GamePlayActions() = default;
};
