// The item stations of a choosing round: four cards of one slot slide in at the bottom of the
// screen in a random arrangement. Card k shows item k of the round's topic item and is worth
// 1, 2, 3 or 4 (drawn per round), and 5 points; card 3 is locked behind a rewarded ad unless
// the player owns that item. The manager loads each round's items, shows their pictures,
// tracks the selected card, runs the ad unlock and hands every pick to the level.
//
// The cards take no taps while the panel slides: a tap meant for the screen underneath must not
// land on a card that slid under the finger. In the first levels the ad card asks on itself
// before its ad plays; a tap on another card takes the question back.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "ads_game/game_ads.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "records/catalogue.h"

namespace engine {
class CanvasGroup;
}
class ChoseItem;
class ChoosingRounds;
class GamePlayManager;

class ItemManager : public engine::Component {
  public:
    static constexpr int kCards = 4;
    // The tap indexes of card 3's ad-unlock area and of its question's yes.
    static constexpr int kAdAreaIndex = 4;
    static constexpr int kAdConfirmIndex = 5;
    // Levels (play counts) up to this one ask before the ad card's ad plays.
    static constexpr int kAskBeforeAdPlays = 3;
    // Where loaded items wait, out of sight, until one is worn.
    static constexpr engine::Vec3 kHiddenItemPosition{0, -50, 0};
    // How far the card panel slides in and out.
    static constexpr float kPanelSlide = 500;
    static constexpr float kPanelSlideSeconds = 0.5f;

    // Where the ad-unlocked card's rewarded ad is asked for; tests give a fake.
    GameAds* ads = &GameAds::Default();

    engine::Ref<GamePlayManager> gamePlayManager;
    const Topic* topic = nullptr;
    int currentChoseCount = 0;  // the current round, 0 to 5; 6 after the last
    int choseTime = 0;          // rounds whose cards have been shown
    WhatIsItem whatIsItem = WhatIsItem::FullDress;
    std::array<engine::Ref<engine::GameObject>, kCards> uiItemsHolder;  // card k's picture
    std::array<engine::Ref<engine::GameObject>, kCards> itemsSpawner;   // card k's item object
    engine::Ref<engine::GameObject> uiItemPanel;
    std::array<engine::Ref<ChoseItem>, kCards> choseItems;  // the holders' parents
    engine::Ref<ChoseItem> tempChoseItem;                   // the selected card, or none
    std::array<engine::Ref<engine::GameObject>, kCards> uiItems;
    std::vector<engine::Vec2> itemPos;
    // The profile's owned item names; the level appends to it (AddItemToIventory).
    const std::vector<std::string>* itemIventory = nullptr;
    bool freeThisTime = false;  // card 3 of this round is owned

    // Stores the level's card set-up and takes the card control of each holder's parent.
    void GetData(const Topic& topic,
                 const std::array<engine::Ref<engine::GameObject>, kCards>& uiItemsHolder,
                 engine::GameObject& uiItemPanel, GamePlayManager& gamePlayManager,
                 std::vector<engine::Vec2> itemPos,
                 const std::array<engine::Ref<engine::GameObject>, kCards>& uiItems,
                 const std::vector<std::string>& itemIventory);
    // Loads the current round's items onto the cards; nothing after the sixth round. A card
    // whose item is missing or fails to load keeps what it showed.
    void CallLoadItem();
    // Slides the card panel in (500 to the left of where it rests); the cards take taps once
    // it is in place.
    void RenderItem();
    // Gives the four cards a random arrangement of the four positions.
    void RandomItemPos();
    // Closes the round: panel out, next round, selection cleared, card 3 locked again.
    void ResetItem();
    // A tap on card `index` (0 to 3), on card 3's ad-unlock area (4) or on its question's
    // yes (5). In the first levels the ad area asks first; the yes asks for the ad.
    void OnClickItem(int index);
    // Whether the cards take taps: the panel is in place and not sliding.
    bool CardsTakeTaps() const;
    // The points of card `itemIndex`: 1, 2, 3 or 4 (a fresh draw), 5; 0 for other indexes.
    static int itemScore(int itemIndex);

  private:
    void LoadItem(const std::string& address, int card, int value);
    // Slides the panel to local x; when it comes `in`, its cards take taps once it is there.
    void SlidePanel(float x, bool in);
    void PickCard(int card);
    void AskForAd();
    bool AsksBeforeAd() const;
    void ShowAdConfirm(bool shown);
    // The level's rounds, which take the picks; null without a level.
    ChoosingRounds* Rounds() const;

    float panelRestX_ = 0;                        // the card panel's local x while out of sight
    engine::Ref<engine::CanvasGroup> panelTaps_;  // the panel's tap switch
    bool adConfirmShown_ = false;                 // card 3 asks "watch the ad?"
};

// Marks where the stations' items appear; it has no behaviour.
class SpawnItem : public engine::Component {};
