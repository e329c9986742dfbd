// The result half of UIManager: the win and lose screens, the reward offer, the topic progress
// card and the map progress bar. The panels wait inactive in the layout; a panel shows by
// coming on at scale 1 and goes by snapping to scale 0 and switching off, so a panel that is
// away is neither drawn nor tappable.
#include <string_view>
#include <utility>
#include <vector>

#include "ads_game/my_ad_controller.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/str.h"
#include "engine/core/time.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"
#include "records/catalogue.h"
#include "records/user_data.h"
#include "ui/layout_nodes.h"
#include "ui/onclick_change_anim.h"
#include "ui/sound_manager.h"
#include "ui/ui_manager.h"

using engine::GameObject;
using engine::Image;
using engine::Text;
using ui_nodes::Node;
using ui_nodes::NodeComponent;
using ui_nodes::OnTap;
using ui_nodes::SetActive;
namespace tween = engine::tween;

namespace {

// The rewarded-ad placement of the win screen's bonus buttons.
constexpr const char* kBonusPlacement = "GamePlay Claim x2 Ruby";
// The bonus buttons' reward kinds.
constexpr int kDoubleRubies = 0;
constexpr int kDoubleStars = 1;
// The plain collect button grows in late, so that the bonus is seen first.
constexpr float kCollectDelay = 2.5f;
constexpr float kCollectGrowSeconds = 0.5f;
constexpr float kReplaySeconds = 2;
// The reward offer shows at most this many win-animation cards.
constexpr int kMaxWinAnimCards = 3;
// Cloned win-animation cards are called this, followed by their animation index.
constexpr std::string_view kWinAnimCardPrefix = "WinAnim_";
// A card: child 0 the frame holding the picture, child 2 the label, child 3 the claim button.
constexpr int kCardLabel = 2;
constexpr int kCardClaim = 3;
// The bottom-centre banner position of the ad controller.
constexpr int kBannerBottomCentre = 7;
// The topic card opens one step (20 percent) back and fills to the new value.
constexpr int kTopicStepPercent = 20;
// The map bar waits off the right edge of the canvas (where the layout puts it) and slides in
// to the centre.
constexpr float kNextMapShownX = 0;

void Show(GameObject* node) {
    if (!node) return;
    node->transform().localScale = engine::Vec3::One();
    node->SetActive(true);
}

void Hide(GameObject* node) {
    if (!node) return;
    node->transform().localScale = engine::Vec3::Zero();
    node->SetActive(false);
}

// An offer card: its picture's grandparent.
GameObject* CardOf(const engine::Ref<Image>& picture) {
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
    return i >= 0 && i < static_cast<int>(owned.size()) && owned[size_t(i)] == 0;
}

// One of `candidates`, drawn uniformly; -1 when there is none.
int Draw(const std::vector<int>& candidates) {
    if (candidates.empty()) return -1;
    return candidates[size_t(engine::Random::Range(0, static_cast<int>(candidates.size())))];
}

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

// A tween of an image's fill to `amount`, owned by the image.
engine::Tween FillTo(const engine::Ref<Image>& image, float amount, float seconds) {
    engine::Ref<Image> fill = image;
    return tween::To([fill] { return fill ? fill->fillAmount() : 0.0f; },
                     [fill](float v) {
                         if (fill) fill->SetFillAmount(v);
                     },
                     amount, seconds)
        .SetTarget(fill.get());
}

}  // namespace

// [SECTION] Binding

void UIManager::BindResultLayout(GameObject& root) {
    engine::Ref<UIManager> self(this);
    uiWin = Node(root, "Win");
    bonusBtn = {Node(root, "Win/BonusButton_0"), Node(root, "Win/BonusButton_1")};
    noThanksBtn = Node(root, "Win/CollectButton");
    winStarTmp = NodeComponent<Text>(root, "Win/Stars/Text");
    winRubyRewardTmp = NodeComponent<Text>(root, "Win/Rubies/Text");
    uiLose = Node(root, "Lose");
    loseStarTmp = NodeComponent<Text>(root, "Lose/Stars/Text");
    loseRubyRewardTmp = NodeComponent<Text>(root, "Lose/Rubies/Text");

    uiCustomizeReward = Node(root, "RewardOffer");
    modelItem = NodeComponent<Image>(root, "RewardOffer/Cards/Model/Frame/Picture");
    effectItem = NodeComponent<Image>(root, "RewardOffer/Cards/Effect/Frame/Picture");
    animItem = NodeComponent<Image>(root, "RewardOffer/Cards/Anim/Frame/Picture");
    animItemTmp = NodeComponent<Text>(root, "RewardOffer/Cards/Anim/Label");

    uiNextTopic = Node(root, "NextTopic");
    topicNameTmp = NodeComponent<Text>(root, "NextTopic/Name");
    topicProgressTmp = NodeComponent<Text>(root, "NextTopic/Progress/Text");
    topicProgressFill = NodeComponent<Image>(root, "NextTopic/Progress/Fill");
    topicProgressBgImg = Node(root, "NextTopic/Bg");
    nextTopicImg = NodeComponent<Image>(root, "NextTopic/NextImage");

    uiNextMap = Node(root, "NextMap");
    fillNextMap = NodeComponent<Image>(root, "NextMap/Fill");
    cityImg = NodeComponent<Image>(root, "NextMap/City");
    uiClaimNewMap = Node(root, "NewMapPopup");
    popCityImg = NodeComponent<Image>(root, "NewMapPopup/City");
    popCityTmp = NodeComponent<Text>(root, "NewMapPopup/Text");

    for (int reward : {kDoubleRubies, kDoubleStars}) {
        OnTap(root, engine::Str("Win/BonusButton_", reward), [self, reward] {
            if (self) self->OnClickGoToStep4Ads(reward);
        });
    }
    OnTap(root, "Win/CollectButton", [self] {
        if (self) self->OnClickGoToStep4();
    });
    OnTap(root, "Lose/ReplayButton", [self] {
        if (self) self->OnClickReplay();
    });
    OnTap(root, "RewardOffer/CloseButton", [self] {
        if (self) self->OnClickCloseRewardItem();
    });
    const char* cards[] = {"Model", "Effect", "Anim"};
    for (int item : {kRewardModel, kRewardEffect, kRewardAnimation}) {
        OnTap(root, engine::Str("RewardOffer/Cards/", cards[item], "/ClaimButton"), [self, item] {
            if (self) self->OnClickClaimWinRewardItem(item);
        });
    }
    OnTap(root, "NextTopic/HomeButton", [self] {
        if (self) self->OnClickGoHome();
    });
    OnTap(root, "NextTopic/CustomizeButton", [self] {
        if (self) self->OnClickGoCustomize();
    });
    OnTap(root, "NextTopic/QueenButton", [self] {
        if (self) self->OnClickGoQueenEvent();
    });
    OnTap(root, "NewMapPopup/CloseButton", [self] {
        if (self) self->OnCLickTurnNextMapPopupOff();
    });
}

// [SECTION] Win and lose screens

void UIManager::ThrowUIWinData(int star, int ruby) {
    if (winStarTmp) winStarTmp->text = engine::Str(star);
    if (winRubyRewardTmp) winRubyRewardTmp->text = engine::Str("+", ruby);
}

void UIManager::ThrowUILoseData(int star, int ruby) {
    if (loseStarTmp) loseStarTmp->text = engine::Str(star);
    if (loseRubyRewardTmp) loseRubyRewardTmp->text = engine::Str("+", ruby);
}

void UIManager::ShowUIWin() {
    Show(uiWin.get());
    if (!noThanksBtn) return;
    engine::Transform& collect = noThanksBtn->transform();
    tween::KillAll(noThanksBtn.get());
    collect.localScale = engine::Vec3::Zero();
    tween::Scale(collect, 1, kCollectGrowSeconds).SetDelay(kCollectDelay);
}

void UIManager::ShowBtnBonus(int index) {
    if (index >= 0 && index < static_cast<int>(bonusBtn.size()))
        SetActive(bonusBtn[size_t(index)], true);
}

void UIManager::HideUIWin() {
    Hide(uiWin.get());
    ShowLike();
    LikeMoving();
}

void UIManager::ShowUILost() {
    Show(uiLose.get());
}

void UIManager::OnClickGoToStep4Ads(int whatIsReward) {
    engine::Ref<UIManager> self(this);
    auto reward = [self, whatIsReward] {
        if (!self) return;
        if (GamePlayActions* level = self->gamePlayManager.get()) {
            if (whatIsReward == kDoubleStars) {
                level->GetStarReward();
                level->GetRuby();
            } else if (whatIsReward == kDoubleRubies) {
                level->GetRubyReward();
            }
            level->GotoStep4();
        }
        self->HideUIWin();
    };
    // An ad that does not show leaves the screen as it is, its buttons still there.
    if (showRewardedAd)
        showRewardedAd(kBonusPlacement, std::move(reward));
    else
        MyAdController::Instance().ShowRewardedAd(kBonusPlacement, std::move(reward));
}

void UIManager::OnClickGoToStep4() {
    if (gamePlayManager) {
        gamePlayManager->GetRuby();
        gamePlayManager->GotoStep4();
    }
    HideUIWin();
}

void UIManager::OnClickReplay() {
    Hide(uiLose.get());
    if (gamePlayManager) gamePlayManager->GetRuby();
    // The rubies fly to the wallet before the scene changes; the wait dies with the scene.
    engine::Ref<UIManager> self(this);
    tween::NewSequence()
        .AppendInterval(kReplaySeconds)
        .AppendCallback([self] {
            if (self && self->gamePlayManager) self->gamePlayManager->ReplayTopic();
        })
        .SetTarget(this);
}

// [SECTION] Reward offer

void UIManager::LoadRewardItem(const UserData& profile, const AllModelData& allModelData,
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
                claim->gamePlayManager = gamePlayManager;
                claim->winAnimIndex = index;
                claim->rewardPanel = uiCustomizeReward;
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
        tempModelItemIndex = Draw(models);
        if (tempModelItemIndex >= 0 && modelItem)
            modelItem->sprite = allModelData.modelData[size_t(tempModelItemIndex)].modelUiImg;
        if (modelCard) modelCard->SetActive(tempModelItemIndex >= 0);

        std::vector<int> effects;  // positions in effectItems
        for (int p = 0; p < static_cast<int>(customizeData.effectItems.size()); ++p) {
            const EffectItem& effect = customizeData.effectItems[size_t(p)];
            const std::vector<int>* owned = EffectOwnership(profile, effect.effectType);
            if (owned && NotOwned(*owned, effect.effectID)) effects.push_back(p);
        }
        const int effect = Draw(effects);
        tempEffectItemIndex = -1;
        if (effect >= 0) {
            const EffectItem& picked = customizeData.effectItems[size_t(effect)];
            if (effectItem) effectItem->sprite = picked.effectImg;
            tempEffectItemIndex = picked.effectID;
            tempEffectType = static_cast<int>(picked.effectType);
        }
        if (effectCard) effectCard->SetActive(effect >= 0);

        std::vector<int> walks;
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
    engine::Time::timeScale = 0;
}

void UIManager::OnClickClaimWinRewardItem(int item) {
    if (gamePlayManager) {
        // The offer's own cards claim what they show; one with nothing picked claims nothing.
        if (item == kRewardModel && tempModelItemIndex >= 0) {
            gamePlayManager->UICallClaimWinReward(kRewardModel, tempModelItemIndex, 0, 1);
        } else if (item == kRewardEffect && tempEffectItemIndex >= 0) {
            gamePlayManager->UICallClaimWinReward(kRewardEffect, tempEffectItemIndex,
                                                  tempEffectType, 1);
        } else if (item == kRewardAnimation && tempAnimItemIndex >= 0) {
            gamePlayManager->UICallClaimWinReward(kRewardAnimation, tempAnimItemIndex, 0,
                                                  animItemType ? kRewardWalkAnim : kRewardWinAnim);
        }
    }
    Hide(uiCustomizeReward.get());
}

void UIManager::OnClickCloseRewardItem() {
    engine::Time::timeScale = 1;
    Hide(uiCustomizeReward.get());
}

// [SECTION] Topic and map progress

void UIManager::ShowUINextTopicProgress(int currentProgress, const std::string& topicHideImg,
                                        const std::string& topicName) {
    if (topicProgressFill)
        topicProgressFill->SetFillAmount(static_cast<float>(currentProgress - kTopicStepPercent) /
                                         100);
    if (topicProgressTmp)
        topicProgressTmp->text = engine::Str(currentProgress - kTopicStepPercent, "%");
    if (!uiNextTopic) return;
    engine::Ref<UIManager> self(this);
    auto sequence = tween::NewSequence();
    sequence.AppendInterval(1).AppendCallback([self] {
        if (!self) return;
        Show(self->uiNextTopic.get());
        MyAdController& ads = MyAdController::Instance();
        ads.ToggleBanner(true);
        ads.UpdateBannerPosition(kBannerBottomCentre);
    });
    sequence.AppendInterval(0.5f);
    if (topicProgressFill)
        sequence.Append(
            FillTo(topicProgressFill, static_cast<float>(currentProgress) / 100, 0.75f));
    sequence
        .AppendCallback([self, currentProgress, topicName, topicHideImg] {
            if (!self) return;
            if (self->topicProgressTmp)
                self->topicProgressTmp->text = engine::Str(currentProgress, "%");
            if (currentProgress == 100) self->ShowUiOpenNextTopic(topicName, topicHideImg);
        })
        .SetTarget(uiNextTopic.get());
}

void UIManager::ShowUiOpenNextTopic(const std::string& topicName, const std::string& topicShowImg) {
    if (topicNameTmp) topicNameTmp->text = topicName;
    if (nextTopicImg && !topicShowImg.empty()) nextTopicImg->sprite = topicShowImg;
    SoundManager::PlayOneShot(ClipName::UnlockNewConcept);
    auto sequence = tween::NewSequence();
    if (topicProgressBgImg) sequence.Append(tween::Scale(topicProgressBgImg->transform(), 0, 0.5f));
    if (nextTopicImg) {
        engine::Transform& picture = nextTopicImg->transform();
        sequence.Append(tween::Scale(picture, 1.1f, 0.5f)).Append(tween::Scale(picture, 1, 0.15f));
    }
    sequence.SetTarget(uiNextTopic.get());
}

void UIManager::ShowNextMapProgress(float fillValue, const std::string& cityImgAddress,
                                    const std::string& cityImgPopup, const std::string& cityName,
                                    bool justUnlockMap) {
    if (cityImg && !cityImgAddress.empty()) cityImg->sprite = cityImgAddress;
    engine::Ref<UIManager> self(this);
    auto leadOn = [self, cityImgPopup, cityName, justUnlockMap] {
        if (!self) return;
        if (justUnlockMap)
            self->ShowNextMapPopup(cityImgPopup, cityName);
        else if (self->gamePlayManager)
            self->gamePlayManager->CompareDone();
    };
    // Without the bar the level still goes on.
    if (!uiNextMap) {
        leadOn();
        return;
    }
    Show(uiNextMap.get());
    auto sequence = tween::NewSequence();
    sequence.Append(tween::LocalMoveX(uiNextMap->transform(), kNextMapShownX, 0.5f))
        .AppendInterval(0.15f);
    if (fillNextMap) sequence.Append(FillTo(fillNextMap, fillValue, 1.5f));
    sequence.AppendInterval(1).AppendCallback(leadOn).SetTarget(uiNextMap.get());
}

void UIManager::ShowNextMapPopup(const std::string& cityImgAddress, const std::string& cityName) {
    if (popCityImg && !cityImgAddress.empty()) popCityImg->sprite = cityImgAddress;
    if (popCityTmp) popCityTmp->text = "unlock " + cityName;
    Show(uiClaimNewMap.get());
}

void UIManager::OnCLickTurnNextMapPopupOff() {
    Hide(uiClaimNewMap.get());
    if (gamePlayManager) gamePlayManager->CompareDone();
}

void UIManager::MoveRubyCounter(float y, float seconds) {
    if (rubtTrans) tween::LocalMoveY(rubtTrans->transform(), y, seconds);
}
