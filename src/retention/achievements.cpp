/*
 * Builds one card per topic from the profile and pays out the two gifts each card offers.
 * AchievementGetData stores the profile and calls SpawnAchievement, which binds and fills the
 * cards; a card that finds a gift earned reports it through AddReward, so the badge count is
 * rebuilt along with the cards. Later item grants reach the cards as events and can open a
 * collection gift without a rebuild. A claim goes from the card to ClaimReward, which alters the
 * stored state, saves it and pays the rewards, and the card changes its display only if that
 * succeeds. The catalogue data must be set before AchievementGetData is called, or no cards are
 * built.
 */
#include "retention/achievements.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/str.h"
#include "engine/ui/ui.h"
#include "flow/scene_flow.h"
#include "records/user_data.h"
#include "retention/reward_entries.h"
#include "ui/layout_nodes.h"
#include "zelk/services/ga_manager.h"

using engine::GameObject;

namespace {

constexpr int kPlaysForGift = 3;
// Shared by both state lists. In the play list it replaces the level count, so code that reads a
// count must test for it first.
constexpr int kClaimedState = -1;
enum GiftDisplay { kNormal, kReady, kClaimed };

bool Contains(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

}  // namespace

// [SECTION] Slot

void SubAchievementItem::ChangeLockState(bool shown) {
    ui_nodes::SetActive(uiLock, shown);
}

// [SECTION] Card

void AchievenmentItem::BindCard(AchievementManager& manager) {
    manager_ = &manager;
    GameObject& card = gameObject();
    topicName = ui_nodes::NodeComponent<engine::Text>(card, "Name");
    progressTmp = ui_nodes::NodeComponent<engine::Text>(card, "Progress/Text");
    progressFill = ui_nodes::NodeComponent<engine::Image>(card, "Progress/Fill");
    characterImg = ui_nodes::NodeComponent<engine::Image>(card, "Picture");
    lockTmp = ui_nodes::NodeComponent<engine::Text>(card, "Lock/Text");
    locking = ui_nodes::Node(card, "Lock");
    playTimeGiftNomal = ui_nodes::Node(card, "PlayGift/Normal");
    playTimeGiftReady = ui_nodes::Node(card, "PlayGift/Ready");
    playTimeGiftClaimed = ui_nodes::Node(card, "PlayGift/Claimed");
    collectItemGiftNomal = ui_nodes::Node(card, "CollectGift/Normal");
    collectItemGiftReady = ui_nodes::Node(card, "CollectGift/Ready");
    collectItemGiftClaimed = ui_nodes::Node(card, "CollectGift/Claimed");
    // Emptied first so that binding a card again does not list its slots twice.
    collectItem.clear();
    for (int i = 0; i < kAchievementItems; ++i) {
        GameObject* slot = ui_nodes::Node(card, engine::Str("Slots/Slot_", i));
        if (!slot) continue;
        auto* sub = slot->AddComponent<SubAchievementItem>();
        sub->uiLock = ui_nodes::Node(*slot, "Lock");
        sub->itemIcon = ui_nodes::NodeComponent<engine::Image>(*slot, "Icon");
        collectItem.emplace_back(sub);
    }
    engine::Ref<AchievenmentItem> self(this);
    // The tap is hooked to the Ready node alone, so a gift shown as Normal or Claimed offers no
    // claim.
    ui_nodes::OnTap(card, "PlayGift/Ready", [self] {
        if (self) self->OnClickClaimPlaytimeReward();
    });
    ui_nodes::OnTap(card, "CollectGift/Ready", [self] {
        if (self) self->OnClickClaimItemReward();
    });
    // Other kinds of grant are ignored, since slots are matched by item name. The subscription is
    // kept in a member, and the handler tests its reference to the card before using it.
    onItem_ = game_events::Subscribe<ItemGranted>([self](const ItemGranted& e) {
        if (self && e.kind == GrantedKind::Item) self->UnlockNewItem(e.itemName);
    });
}

// Exactly one of the three nodes is shown for a GiftDisplay value, so callers need not hide the
// previous one.
void AchievenmentItem::ShowGift(const engine::Ref<GameObject>& normal,
                                const engine::Ref<GameObject>& ready,
                                const engine::Ref<GameObject>& claimed, int which) {
    ui_nodes::SetActive(normal, which == kNormal);
    ui_nodes::SetActive(ready, which == kReady);
    ui_nodes::SetActive(claimed, which == kClaimed);
}

void AchievenmentItem::AchievenmentItemLoadData(UserData& profile, const Achievement& data,
                                                int index, int playCount, bool locked,
                                                const std::string& mapName) {
    userData = &profile;
    achievement = &data;
    topicIndex = index;
    // A claimed gift has lost its count, so it is drawn as complete: -1 gives "3/3" and a full
    // bar, while a count of 2 gives "2/3" and a bar two thirds full.
    const bool claimed = playCount == kClaimedState;
    if (progressTmp)
        progressTmp->text = claimed ? engine::Str(kPlaysForGift, "/", kPlaysForGift)
                                    : engine::Str(playCount, "/", kPlaysForGift);
    if (progressFill)
        progressFill->SetFillAmount(
            claimed ? 1.0f : static_cast<float>(playCount) / static_cast<float>(kPlaysForGift));
    ui_nodes::SetActive(locking, locked);
    if (lockTmp) lockTmp->text = mapName.empty() ? "play more to unlock" : "unlock map " + mapName;
    // Must be set before LoadSubItem, which compares these names with the inventory.
    collectItemName = data.collectItemName;
    if (topicName) topicName->text = data.topicName;
    if (characterImg && !data.modelImg.empty()) characterImg->sprite = data.modelImg;
    // Set to Normal first because LoadSubItem touches this display only when the gift is claimed
    // or complete.
    ShowGift(collectItemGiftNomal, collectItemGiftReady, collectItemGiftClaimed, kNormal);
    LoadSubItem();
    ShowGift(playTimeGiftNomal, playTimeGiftReady, playTimeGiftClaimed,
             claimed ? kClaimed : kNormal);
    // The claimed value -1 fails this test, so a claimed gift is neither reopened nor counted on
    // the badge.
    if (playCount >= kPlaysForGift) OpenPlayTimeReward();
}

// Recounts from the inventory rather than adding to the old total. A slot with no matching name in
// the topic's list stays locked, and the gift needs kAchievementItems open slots.
void AchievenmentItem::LoadSubItem() {
    if (!achievement || !userData) return;
    openItemCount = 0;
    for (size_t i = 0; i < collectItem.size(); ++i) {
        SubAchievementItem* slot = collectItem[i].get();
        if (!slot) continue;
        if (slot->itemIcon && i < achievement->collectItem.size())
            slot->itemIcon->sprite = achievement->collectItem[i];
        slot->open =
            i < collectItemName.size() && Contains(userData->inventoryNameList, collectItemName[i]);
        slot->ChangeLockState(!slot->open);
        openItemCount += slot->open;
    }
    const std::vector<int>& states = userData->achievementItemColectStates;
    // A topic beyond the end of the state list counts as unclaimed.
    const bool claimed =
        size_t(topicIndex) < states.size() && states[size_t(topicIndex)] == kClaimedState;
    if (claimed) {
        ShowGift(collectItemGiftNomal, collectItemGiftReady, collectItemGiftClaimed, kClaimed);
    } else if (openItemCount >= kAchievementItems) {
        OpenItemCollectReward();
    }
}

// Handles one item granted while the card exists, without rereading the inventory. Once the
// collection gift is claimed the slots no longer matter, so it only restores the claimed display.
void AchievenmentItem::UnlockNewItem(const std::string& itemName) {
    if (!userData || !achievement) return;
    const std::vector<int>& states = userData->achievementItemColectStates;
    if (size_t(topicIndex) < states.size() && states[size_t(topicIndex)] == kClaimedState) {
        ShowGift(collectItemGiftNomal, collectItemGiftReady, collectItemGiftClaimed, kClaimed);
        return;
    }
    // The loop runs on after a match, so a name listed for two slots opens both. With five slots
    // open, a new match raises the count to six and opens the gift.
    for (size_t i = 0; i < collectItem.size() && i < collectItemName.size(); ++i) {
        SubAchievementItem* slot = collectItem[i].get();
        // A slot opens once: the same item granted again counts no more.
        if (!slot || slot->open || collectItemName[i] != itemName) continue;
        slot->open = true;
        slot->ChangeLockState(false);
        ++openItemCount;
        if (openItemCount >= kAchievementItems) OpenItemCollectReward();
    }
}

// The flag makes the badge count this gift once, however often the condition is met. It lasts as
// long as the card and stays set after a claim; a rebuild starts afresh because SpawnAchievement
// makes new cards.
void AchievenmentItem::OpenPlayTimeReward() {
    if (playTimeOpened_) return;
    playTimeOpened_ = true;
    ShowGift(playTimeGiftNomal, playTimeGiftReady, playTimeGiftClaimed, kReady);
    if (manager_) manager_->AddReward();
}

void AchievenmentItem::OpenItemCollectReward() {
    if (collectOpened_) return;
    collectOpened_ = true;
    ShowGift(collectItemGiftNomal, collectItemGiftReady, collectItemGiftClaimed, kReady);
    if (manager_) manager_->AddReward();
}

void AchievenmentItem::OnClickClaimPlaytimeReward() {
    // ClaimReward decides whether the gift is paid; on false the display stays as it was.
    if (!manager_ || !manager_->ClaimReward(topicIndex, WhatIsAchievementReward::PlayTime)) return;
    ShowGift(playTimeGiftNomal, playTimeGiftReady, playTimeGiftClaimed, kClaimed);
}

void AchievenmentItem::OnClickClaimItemReward() {
    if (!manager_ || !manager_->ClaimReward(topicIndex, WhatIsAchievementReward::ItemCollect))
        return;
    ShowGift(collectItemGiftNomal, collectItemGiftReady, collectItemGiftClaimed, kClaimed);
}

// [SECTION] Manager

void AchievementManager::BindLayout(GameObject& root) {
    cardTemplate = ui_nodes::Node(root, "Achievements/CardTemplate");
    achievementParent = ui_nodes::Node(root, "Achievements/Panel/List/Content");
    noti = ui_nodes::Node(root, "Home/Features/AchievementButton/Badge");
    notiCount =
        ui_nodes::NodeComponent<engine::Text>(root, "Home/Features/AchievementButton/Badge/Text");
    entryTemplate = ui_nodes::Node(root, "Achievements/EntryTemplate");
    itemRewardParent = ui_nodes::Node(root, "Achievements/RewardPopup/Panel/Items");
    uiPopupReward = ui_nodes::Node(root, "Achievements/RewardPopup");
    rubyCounter = ui_nodes::Node(root, "Ruby/Icon");
    engine::Ref<AchievementManager> self(this);
    if (uiPopupReward) {
        ui_nodes::OnTap(root, "Achievements/RewardPopup/Panel/OkButton", [self] {
            if (self) self->OnClickCloseReward();
        });
    }
}

// Both pointers are stored before the cards are built, because SpawnAchievement reads the profile
// and a later claim needs the flow to save.
void AchievementManager::AchievementGetData(UserData& profile, GameFlow& flow) {
    userData = &profile;
    gamePlayManager = &flow;
    SpawnAchievement();
}

// Can be called again to rebuild the list. Old cards are destroyed at once, so they neither mix
// with the new ones under the parent nor react to later item events.
void AchievementManager::SpawnAchievement() {
    if (!userData || !achievementData) return;
    for (const auto* group : {&activeAchi, &deActiveAchi})
        for (const auto& card : *group)
            if (card) engine::DestroyImmediate(&card->gameObject());
    activeAchi.clear();
    deActiveAchi.clear();
    // Starts from zero because every new card adds its own ready gifts while loading. The badge is
    // refreshed before the next check, so it is hidden even when no card can be built.
    rewardCount = 0;
    spawnActiveAchiDone = false;
    CheckingReward();
    if (!cardTemplate || !achievementParent) return;
    const UserData& u = *userData;
    // Limited to topics that have both catalogue data and a stored play state: ten achievements
    // with eight states give eight cards. The collection states are not part of this limit; the
    // cards check that list's length themselves.
    const size_t count =
        std::min(achievementData->achievements.size(), u.achievementPlayTimeStates.size());
    for (size_t t = 0; t < count; ++t) {
        const int index = static_cast<int>(t);
        const bool unlocked = std::find(u.topicUnlockList.begin(), u.topicUnlockList.end(),
                                        index) != u.topicUnlockList.end();
        // Takes the first map that lists the topic. If none does, the name stays empty and the
        // card's caption asks for more play instead.
        std::string mapName;
        if (topicData) {
            for (const MapData& map : topicData->topicInMap) {
                if (std::find(map.topicInMap.begin(), map.topicInMap.end(), index) !=
                    map.topicInMap.end()) {
                    mapName = map.name;
                    break;
                }
            }
        }
        GameObject* node = engine::Instantiate(*cardTemplate, &achievementParent->transform());
        node->name = engine::Str("Card_", t);
        node->SetActive(true);
        auto* card = node->AddComponent<AchievenmentItem>();
        // Binding comes before loading: loading writes to the bound nodes and may call AddReward
        // through the manager pointer set here.
        card->BindCard(*this);
        (unlocked ? activeAchi : deActiveAchi).emplace_back(card);
        card->AchievenmentItemLoadData(*userData, achievementData->achievements[t], index,
                                       u.achievementPlayTimeStates[t], !unlocked, mapName);
    }
    // The unlocked topics' cards first, then the locked ones, each group in topic order.
    int place = 0;
    // Cards were created in topic order with both groups mixed. With topics 0 and 2 unlocked and 1
    // locked, the places become 0 for topic 0, 1 for topic 2 and 2 for topic 1.
    for (const auto* group : {&activeAchi, &deActiveAchi})
        for (const auto& card : *group)
            if (card) card->transform().SetSiblingIndex(place++);
    spawnActiveAchiDone = true;
}

void AchievementManager::AddReward() {
    ++rewardCount;
    CheckingReward();
}

void AchievementManager::CheckingReward() {
    ui_nodes::SetActive(noti, rewardCount > 0);
    if (notiCount) notiCount->text = engine::Str(rewardCount);
}

// Refuses a bad index, a topic without a stored state and a gift already claimed. It does not test
// whether the gift has been earned, so callers must offer the claim only for a ready one, as the
// cards do.
bool AchievementManager::ClaimReward(int index, WhatIsAchievementReward kind) {
    if (!userData || !gamePlayManager || !achievementData || index < 0 ||
        index >= static_cast<int>(achievementData->achievements.size()))
        return false;
    std::vector<int>& states = kind == WhatIsAchievementReward::PlayTime
                                   ? userData->achievementPlayTimeStates
                                   : userData->achievementItemColectStates;
    if (size_t(index) >= states.size() || states[size_t(index)] == kClaimedState) {
        engine::LogWarning("AchievementManager: the gift of topic ", index, " is claimed already");
        return false;
    }
    // Marked and saved before anything is paid, so a second claim of the same gift is refused from
    // this point on.
    states[size_t(index)] = kClaimedState;
    gamePlayManager->SaveUserData();
    // One ready gift fewer on the badge, kept from going below zero.
    rewardCount = std::max(0, rewardCount - 1);
    CheckingReward();
    ShowPopupReward(index, kind);
    return true;
}

// Relies on ClaimReward having checked the index, the profile, the flow and the catalogue; it uses
// them without testing again.
void AchievementManager::ShowPopupReward(int index, WhatIsAchievementReward kind) {
    const Achievement& a = achievementData->achievements[size_t(index)];
    const AchievementGift& gift =
        kind == WhatIsAchievementReward::PlayTime ? a.giftPlayTime : a.giftCollectItem;
    // Removes entries left from an earlier claim, so the pop-up lists this gift alone.
    if (itemRewardParent) retention::ClearChildren(*itemRewardParent);
    for (const ItemReward& reward : gift.itemRewardInDays) {
        // A reward that could not be granted gets no entry, so the list shows what was really
        // paid.
        if (!retention::GrantReward(reward, *userData, *gamePlayManager, "AchievementReward",
                                    retention::ItemNotice::Quiet))
            continue;
        if (itemRewardParent && entryTemplate)
            retention::AddRewardEntry(*entryTemplate, *itemRewardParent, reward,
                                      retention::TopicIcon(topicData.get(), reward.itemTopic));
    }
    // Used in the event's second parameter, for example "unlock_by_PlayTime"; the first carries
    // the topic name with the same prefix.
    const char* kindName = kind == WhatIsAchievementReward::PlayTime ? "PlayTime" : "ItemCollect";
    zelk::GAManager::LogEvent("achievement_ads_unlock",
                              {{"topic", "unlock_by_" + a.topicName},
                               {"unlock_by", engine::Str("unlock_by_", kindName)}});
    ui_nodes::Show(uiPopupReward.get());
    if (itemRewardParent) retention::CelebrateRewards(*itemRewardParent, rubyCounter.get());
}

void AchievementManager::OnClickCloseReward() {
    ui_nodes::Hide(uiPopupReward.get());
    if (itemRewardParent) retention::ClearChildren(*itemRewardParent);
}
