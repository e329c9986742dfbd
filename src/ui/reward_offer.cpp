/*
 * Fills the offer panel with random picks from what the profile marks as unowned, passes a claim
 * on to the level and closes the panel. BindLayout must run first to find the nodes, and GetData
 * must name the level before LoadRewardItem. Loading either picks one item for each of three fixed
 * cards, remembered in the temp fields for the claim, or clones the animation card per win
 * animation, where each clone carries its own index. Both ways take the clock hold, and closing
 * has to release it.
 */
#include "ui/reward_offer.h"

#include <string_view>
#include <vector>

#include "engine/core/random.h"
#include "engine/core/str.h"
#include "engine/ui/ui.h"
#include "records/catalogue.h"
#include "records/user_data.h"
#include "ui/layout_nodes.h"
#include "ui/onclick_change_anim.h"

using engine::GameObject;
using engine::Image;
using engine::Text;
using ui_nodes::Hide;
using ui_nodes::Node;
using ui_nodes::NodeComponent;
using ui_nodes::OnTap;
using ui_nodes::Show;

namespace {

// The offer shows at most this many win-animation cards.
constexpr int kMaxWinAnimCards = 3;
// Cloned win-animation cards are called this, followed by their animation index.
constexpr std::string_view kWinAnimCardPrefix = "WinAnim_";
// A card: child 0 the frame holding the picture, child 2 the label, child 3 the claim button.
constexpr int kCardLabel = 2;
// These constants count a card's children, so the layout's child order matters: a card needs at
// least four children to get a claim button.
constexpr int kCardClaim = 3;

// An offer card: its picture's grandparent.
GameObject* CardOf(const engine::Ref<Image>& picture) {
    // For Cards/Model/Frame/Picture the first step up gives Frame and the second gives Model. A
    // missing picture or parent gives null, which the callers check.
    engine::Transform* frame = picture ? picture->transform().parent() : nullptr;
    engine::Transform* card = frame ? frame->parent() : nullptr;
    return card ? &card->gameObject() : nullptr;
}

// The component of child `index` of `node`, or null.
template <class T>
T* ChildComponent(GameObject& node, int index) {
    if (index >= node.transform().childCount()) return nullptr;
    return node.transform().GetChild(index)->gameObject().GetComponent<T>();
}

// Entry i of an ownership list reads "not owned"; an index outside the list is never offered.
bool NotOwned(const std::vector<int>& owned, int i) {
    // With the list {1, 0, 1}, index 1 passes, while 0, 2, 3 and -1 do not. The range test comes
    // first because catalogue and profile lists can differ in length.
    return i >= 0 && i < static_cast<int>(owned.size()) && owned[size_t(i)] == 0;
}

// One of `candidates`, drawn uniformly; -1 when there is none.
int Draw(const std::vector<int>& candidates) {
    if (candidates.empty()) return -1;
    // The upper bound has to be exclusive, since the result is used as a position: three
    // candidates give 0, 1 or 2.
    return candidates[size_t(engine::Random::Range(0, static_cast<int>(candidates.size())))];
}

// Each effect type has its own ownership list, indexed by effectID. The pointer refers into the
// profile and is valid only while that lives; a type outside the three gives null, and the loader
// skips such an effect.
const std::vector<int>* EffectOwnership(const UserData& profile, EffectType type) {
    switch (type) {
        case EffectType::Body:
            return &profile.activeEffectBody;
        case EffectType::Blink:
            return &profile.activeEffectBlink;
        case EffectType::Foot:
            return &profile.activeEffectFoot;
    }
    return nullptr;
}

}  // namespace

void RewardOffer::BindLayout(GameObject& root) {
    engine::Ref<RewardOffer> self(this);
    uiCustomizeReward = Node(root, "RewardOffer");
    modelItem = NodeComponent<Image>(root, "RewardOffer/Cards/Model/Frame/Picture");
    effectItem = NodeComponent<Image>(root, "RewardOffer/Cards/Effect/Frame/Picture");
    animItem = NodeComponent<Image>(root, "RewardOffer/Cards/Anim/Frame/Picture");
    animItemTmp = NodeComponent<Text>(root, "RewardOffer/Cards/Anim/Label");

    OnTap(root, "RewardOffer/CloseButton", [self] {
        if (self) self->OnClickCloseRewardItem();
    });
    // The names stand in the order of the RewardItem values, because the enum value is the index
    // here: 1 must give Effect.
    const char* cards[] = {"Model", "Effect", "Anim"};
    for (int item : {kRewardModel, kRewardEffect, kRewardAnimation}) {
        OnTap(root, engine::Str("RewardOffer/Cards/", cards[item], "/ClaimButton"), [self, item] {
            if (self) self->OnClickClaimWinRewardItem(item);
        });
    }
}

// Win-animation clones copy this Ref when they are built, so a later call does not reach clones
// already on show.
void RewardOffer::GetData(RewardClaims& level) {
    claims = &level;
}

void RewardOffer::LoadRewardItem(const UserData& profile, const AllModelData& allModelData,
                                 const CustomizeData& customizeData, bool loadWinAnim) {
    Show(uiCustomizeReward.get());
    GameObject* modelCard = CardOf(modelItem);
    GameObject* effectCard = CardOf(effectItem);
    GameObject* animCard = CardOf(animItem);
    // Win-animation cards of an earlier offer would show stale pictures.
    if (engine::Transform* cards = animCard ? animCard->transform().parent() : nullptr) {
        for (engine::Transform* child : cards->children()) {
            GameObject& card = child->gameObject();
            if (card.name.starts_with(kWinAnimCardPrefix)) {
                // Hiding first takes the card off the panel without depending on when Destroy
                // removes it.
                card.SetActive(false);
                engine::Destroy(&card);
            }
        }
    }

    if (loadWinAnim) {
        // Up to three unowned win animations (0 is everyone's own), each on a copy of the
        // animation card.
        for (GameObject* card : {modelCard, effectCard, animCard}) {
            if (card) card->SetActive(false);
        }
        std::vector<int> candidates;
        for (int i = 1; i < static_cast<int>(customizeData.winItems.size()); ++i) {
            if (NotOwned(profile.winAnimState, i)) candidates.push_back(i);
        }
        for (int n = 0; n < kMaxWinAnimCards && !candidates.empty(); ++n) {
            // The position is drawn, not the value, so the pick can be erased and cannot come up
            // twice. From {2, 5, 7}, k = 1 takes 5 and leaves {2, 7}; with two candidates the loop
            // stops after two cards.
            const size_t k = size_t(engine::Random::Range(0, static_cast<int>(candidates.size())));
            const int index = candidates[k];
            candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(k));
            animItemType = false;
            if (!animCard) continue;
            GameObject* card = engine::Instantiate(*animCard, animCard->transform().parent());
            card->name = engine::Str(kWinAnimCardPrefix, index);
            if (auto* label = ChildComponent<Text>(*card, kCardLabel)) label->text = "Winning";
            engine::Transform* frame =
                card->transform().childCount() > 0 ? card->transform().GetChild(0) : nullptr;
            if (frame && frame->childCount() > 0) {
                if (auto* picture = frame->GetChild(0)->gameObject().GetComponent<Image>())
                    picture->sprite = customizeData.winItems[size_t(index)].winItemImg;
            }
            if (card->transform().childCount() > kCardClaim) {
                auto* claim = card->transform()
                                  .GetChild(kCardClaim)
                                  ->gameObject()
                                  .AddComponent<OnclickChangeAnim>();
                // The clone carries its own index instead of using the temp fields, so it is
                // handed the claims target, the panel and a callback that releases this object's
                // clock hold.
                claim->claims = claims;
                claim->winAnimIndex = index;
                claim->rewardPanel = uiCustomizeReward;
                engine::Ref<RewardOffer> self(this);
                claim->onClosed = [self] {
                    if (self) self->clockHold_.Release();
                };
            }
            card->SetActive(true);
        }
    } else {
        // A model, an effect and a walk the player does not own; a card with nothing to offer
        // is put away rather than left showing an earlier pick.
        std::vector<int> models;
        const int modelCount = static_cast<int>(allModelData.modelData.size());
        for (int i = 0; i < modelCount; ++i) {
            if (NotOwned(profile.activeModel, i)) models.push_back(i);
        }
        // With every model owned this is -1, which hides the card and makes a claim on it do
        // nothing.
        tempModelItemIndex = Draw(models);
        if (tempModelItemIndex >= 0 && modelItem)
            modelItem->sprite = allModelData.modelData[size_t(tempModelItemIndex)].modelUiImg;
        if (modelCard) modelCard->SetActive(tempModelItemIndex >= 0);

        // A position and an effectID are different numbers: the entry at position 4 may be a Blink
        // effect with effectID 1, checked at activeEffectBlink[1].
        std::vector<int> effects;  // positions in effectItems
        for (int p = 0; p < static_cast<int>(customizeData.effectItems.size()); ++p) {
            const EffectItem& effect = customizeData.effectItems[size_t(p)];
            const std::vector<int>* owned = EffectOwnership(profile, effect.effectType);
            if (owned && NotOwned(*owned, effect.effectID)) effects.push_back(p);
        }
        const int effect = Draw(effects);
        // Cleared first, so an earlier offer's effect cannot be claimed when nothing is drawn now.
        tempEffectItemIndex = -1;
        if (effect >= 0) {
            const EffectItem& picked = customizeData.effectItems[size_t(effect)];
            if (effectItem) effectItem->sprite = picked.effectImg;
            tempEffectItemIndex = picked.effectID;
            tempEffectType = static_cast<int>(picked.effectType);
        }
        if (effectCard) effectCard->SetActive(effect >= 0);

        std::vector<int> walks;
        // Unlike the win animations, walk 0 is a candidate too when unowned.
        for (int i = 0; i < static_cast<int>(customizeData.walkItems.size()); ++i) {
            if (NotOwned(profile.walkAnimState, i)) walks.push_back(i);
        }
        tempAnimItemIndex = Draw(walks);
        if (tempAnimItemIndex >= 0) {
            if (animItemTmp) animItemTmp->text = "Walking";
            if (animItem)
                animItem->sprite = customizeData.walkItems[size_t(tempAnimItemIndex)].walkItemImg;
            animItemType = true;
        }
        if (animCard) animCard->SetActive(tempAnimItemIndex >= 0);
    }
    // The game stands still while the offer is open.
    clockHold_.Hold();
}

// A missing level or an empty pick skips the claim, but the offer still closes and the clock hold
// is released.
void RewardOffer::OnClickClaimWinRewardItem(int item) {
    if (claims) {
        // The offer's own cards claim what they show; one with nothing picked claims nothing.
        if (item == kRewardModel && tempModelItemIndex >= 0) {
            claims->UICallClaimWinReward(kRewardModel, tempModelItemIndex, 0, 1);
        } else if (item == kRewardEffect && tempEffectItemIndex >= 0) {
            claims->UICallClaimWinReward(kRewardEffect, tempEffectItemIndex, tempEffectType, 1);
        } else if (item == kRewardAnimation && tempAnimItemIndex >= 0) {
            claims->UICallClaimWinReward(kRewardAnimation, tempAnimItemIndex, 0,
                                         animItemType ? kRewardWalkAnim : kRewardWinAnim);
        }
    }
    // Released after the claim call, so an ad that takes its own hold during it leaves no gap in
    // which the game runs.
    clockHold_.Release();
    Hide(uiCustomizeReward.get());
}

void RewardOffer::OnClickCloseRewardItem() {
    clockHold_.Release();
    Hide(uiCustomizeReward.get());
}
