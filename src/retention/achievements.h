// AchievementManager: the achievements list of the game-play scene's home screen (the
// Achievements subtree of content/Layouts/GamePlay.json). One card per contest topic, the
// unlocked topics first, each with two gifts: a play-count gift (three completed levels of the
// topic) and a collection gift (own the topic's six featured items). A badge with the number of
// ready gifts sits on the home screen's achievements button; claiming needs no ad.
//
// The cards are rebuilt from the profile at every load of the scene: achievementPlayTimeStates
// holds the completed levels of each topic (-1 once its gift is claimed), and
// achievementItemColectStates -1 once the collection gift is claimed. A card hears the items the
// other rewards grant (ItemGranted) and opens the slot of a featured item at once; a slot opens
// once, however often its item is granted, and a gift opens (and counts on the badge) once.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "records/catalogue.h"
#include "records/game_events.h"

struct UserData;
class AchievementManager;
class GameFlow;
namespace engine {
class Image;
class Text;
}  // namespace engine

// One of the six item slots of a card.
class SubAchievementItem : public engine::Component {
  public:
    engine::Ref<engine::GameObject> uiLock;
    engine::Ref<engine::Image> itemIcon;
    bool open = false;

    // Shows (true) or hides the slot's lock.
    void ChangeLockState(bool shown);
};

// The card of one topic.
class AchievenmentItem : public engine::Component {
  public:
    // Binds the fields to the card's nodes and hooks its claim buttons.
    void BindCard(AchievementManager& manager);
    // Fills the card for topic `index` with its play count `playCount` (-1: claimed); a locked
    // card is covered, its caption naming `mapName` (or asking to play more when empty).
    void AchievenmentItemLoadData(UserData& profile, const Achievement& data, int index,
                                  int playCount, bool locked, const std::string& mapName);
    // The slots: open for the items owned, and the collection gift's display.
    void LoadSubItem();
    // An item was granted elsewhere: its slot opens, and with the sixth the collection gift.
    void UnlockNewItem(const std::string& itemName);
    void OpenPlayTimeReward();
    void OpenItemCollectReward();
    void OnClickClaimPlaytimeReward();
    void OnClickClaimItemReward();

    engine::Ref<engine::Text> topicName;
    engine::Ref<engine::Text> progressTmp;
    engine::Ref<engine::Text> lockTmp;
    engine::Ref<engine::Image> progressFill;
    engine::Ref<engine::Image> characterImg;
    std::vector<engine::Ref<SubAchievementItem>> collectItem;
    std::vector<std::string> collectItemName;
    engine::Ref<engine::GameObject> playTimeGiftNomal, playTimeGiftReady, playTimeGiftClaimed;
    engine::Ref<engine::GameObject> collectItemGiftNomal, collectItemGiftReady,
        collectItemGiftClaimed;
    engine::Ref<engine::GameObject> locking;
    const Achievement* achievement = nullptr;
    UserData* userData = nullptr;
    int openItemCount = 0;
    int topicIndex = 0;

  private:
    static void ShowGift(const engine::Ref<engine::GameObject>& normal,
                         const engine::Ref<engine::GameObject>& ready,
                         const engine::Ref<engine::GameObject>& claimed, int which);

    engine::Ref<AchievementManager> manager_;
    bool playTimeOpened_ = false;
    bool collectOpened_ = false;
    game_events::Subscription onItem_;
};

class AchievementManager : public engine::Component {
  public:
    // [SECTION] Binding (the scene)

    // Binds the fields to the nodes under Achievements of the game-play layout `root` and the
    // badge of the home screen's achievements button, and hooks the reward pop-up's button.
    void BindLayout(engine::GameObject& root);

    std::shared_ptr<const AchievementData> achievementData;
    std::shared_ptr<const TopicData> topicData;

    // [SECTION] Operations

    // The level's profile: stores it with the flow and builds the list.
    void AchievementGetData(UserData& profile, GameFlow& flow);
    // One card per achievement, the unlocked topics first, each group in topic order.
    void SpawnAchievement();
    // A gift became ready: one more on the badge.
    void AddReward();
    // The badge shows, with the count, while a gift is ready.
    void CheckingReward();
    // A card's gift was claimed: stores it claimed, pays its rewards into the reward pop-up and
    // logs "achievement_ads_unlock". A gift claimed already pays nothing; returns whether it paid.
    bool ClaimReward(int index, WhatIsAchievementReward kind);
    // Hides the reward pop-up and empties its list.
    void OnClickCloseReward();

    // [SECTION] Fields (bound by BindLayout; state)

    engine::Ref<engine::GameObject> cardTemplate;
    engine::Ref<engine::GameObject> achievementParent;
    engine::Ref<engine::GameObject> noti;
    engine::Ref<engine::Text> notiCount;
    engine::Ref<engine::GameObject> entryTemplate;
    engine::Ref<engine::GameObject> itemRewardParent;
    engine::Ref<engine::GameObject> uiPopupReward;
    engine::Ref<engine::GameObject> rubyCounter;  // where claimed rubies fly to
    std::vector<engine::Ref<AchievenmentItem>> activeAchi;
    std::vector<engine::Ref<AchievenmentItem>> deActiveAchi;
    int rewardCount = 0;
    bool spawnActiveAchiDone = false;
    UserData* userData = nullptr;
    engine::Ref<GameFlow> gamePlayManager;

  private:
    // Pays the gift's rewards into the reward pop-up's list.
    void ShowPopupReward(int index, WhatIsAchievementReward kind);
};
