/*
 * Connects the game-play scene's layout to the level: taps become calls on GamePlayActions, and
 * calls from the game become texts, sprites and tweens. BindLayout must run before Start, which
 * hooks the retry button found there; GetData supplies the profile, the flow that saves it and the
 * level the button handlers talk to. Long-running tweens are stopped through their target before a
 * newer one takes over the same node. It also answers the ads manager's refusals with a popup and
 * runs a repeating network check that freezes the game while offline.
 */
#include "ui/ui_manager.h"

#include <climits>
#include <cmath>

#include "ads_game/my_ad_controller.h"
#include "engine/assets/assets.h"
#include "engine/assets/image.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/str.h"
#include "engine/core/time.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"
#include "flow/scene_flow.h"
#include "records/user_data.h"
#include "sdk/network/network.h"
#include "shell/internet_connection_check.h"
#include "ui/layout_nodes.h"
#include "zelk/ads/ads_manager.h"
#include "zelk/services/ga_manager.h"

using engine::GameObject;
using engine::Image;
using engine::Text;
using ui_nodes::Node;
using ui_nodes::NodeComponent;
using ui_nodes::OnTap;
using ui_nodes::SetActive;
namespace tween = engine::tween;

namespace {

// Every 5 s while the scene lives.
constexpr float kInternetCheckSeconds = 5;
// The score board's heights: shown, and put away below the screen.
constexpr float kPointHolderShownY = -500;
constexpr float kPointHolderAwayY = -940;

// The truncated amount with its M or B suffix; amounts past the integer range count as the
// largest integer, so they read as billions.
std::string RubyText(float rubys) {
    // The amount is brought into range before the cast, because converting a float that does not
    // fit the integer type is undefined. NaN goes first, since it fails both comparisons and would
    // reach the cast. INT_MAX as a float rounds up to 2147483648, so 3000000000 is caught by the
    // first bound and becomes 2147483647.
    long long v;
    if (std::isnan(rubys)) {
        v = 0;
    } else if (rubys >= static_cast<float>(INT_MAX)) {
        v = INT_MAX;
    } else if (rubys <= static_cast<float>(INT_MIN)) {
        v = INT_MIN;
    } else {
        v = static_cast<long long>(rubys);
    }
    // Division drops the remainder: 999999 stays "999999", 1999999 reads "1M" and the largest
    // integer reads "2B". Negative amounts leave through this first return, without a suffix.
    if (v <= 999999) return engine::Str(v);
    if (v <= 999999999) return engine::Str(v / 1000000, "M");
    return engine::Str(v / 1000000000, "B");
}

}  // namespace

// [SECTION] Binding

void UIManager::BindLayout(GameObject& root) {
    // The handlers below capture this reference and test it at each tap, rather than capture
    // `this`, so that a tap after the component is gone does nothing.
    engine::Ref<UIManager> self(this);
    choseTimeFill = NodeComponent<Image>(root, "Timer/Fill");
    uiTopic = Node(root, "TopicBanner");
    tmpTopic = NodeComponent<Text>(root, "TopicBanner/Text");
    tmpTopicBattleCount = NodeComponent<Text>(root, "TopicBanner/Battle");
    topicIcon = NodeComponent<Image>(root, "TopicBanner/Icon");
    topicRandomImage = {"Sprites/UI/panel_white.png", "Sprites/UI/panel_cream.png",
                        "Sprites/UI/panel_pink.png", "Sprites/UI/panel_lavender.png"};
    selectReactionImg = NodeComponent<Image>(root, "Likes/Reaction");
    // The like counter's badge reacts to the card picked, from the plainest to the best; the
    // last is its resting look between picks.
    reactionIcon = {"Sprites/UI/icon_circle_white.png", "Sprites/UI/icon_circle_gold.png",
                    "Sprites/UI/star.png", "Sprites/UI/badge_gold.png", "Sprites/UI/heart.png"};
    reactionTmp = NodeComponent<Image>(root, "ReactionTmp");
    equipNowButton = Node(root, "EquipNowButton");

    tmpSessionLike = NodeComponent<Text>(root, "Likes/Text");
    sessionLike = Node(root, "Likes");
    sessionLikeChoseEffect = Node(root, "Likes/ChoseEffect");
    sessionLikeCircleEffect = Node(root, "Likes/CircleEffect");

    mapProgress = Node(root, "MapProgress");
    likePrefab = Node(root, "MapProgress/LikeMark");
    likeContainer = Node(root, "MapProgress/Marks");

    uiHome = Node(root, "Home");
    battleCount = NodeComponent<Text>(root, "Home/Battle");
    tapToPlayTmp = Node(root, "Home/TapToPlay");
    fingerAnim = Node(root, "Home/StartButton/Finger");
    suggestCustomizeUI = Node(root, "Home/SuggestCustomize");
    btnDaily = Node(root, "Home/Features/DailyButton");
    btnOnline = Node(root, "Home/Features/OnlineButton");
    btnAchi = Node(root, "Home/Features/AchievementButton");

    rubyTmp = {NodeComponent<Text>(root, "Ruby/Text")};
    rubtTrans = Node(root, "Ruby");
    upgradeRubyRuby = Node(root, "Home/Upgrades/Ruby/PayButton");
    upgradeRubyAds = Node(root, "Home/Upgrades/Ruby/AdButton");
    upgradeRubyTmp = NodeComponent<Text>(root, "Home/Upgrades/Ruby/PayButton/Price");
    bonusRubyLevel = NodeComponent<Text>(root, "Home/Upgrades/Ruby/Level");
    upgradeLikeRuby = Node(root, "Home/Upgrades/Like/PayButton");
    upgradeLikeAds = Node(root, "Home/Upgrades/Like/AdButton");
    upgradeLikeTmp = NodeComponent<Text>(root, "Home/Upgrades/Like/PayButton/Price");
    bonusLikeLevel = NodeComponent<Text>(root, "Home/Upgrades/Like/Level");
    btnRemoveAds = Node(root, "Home/RemoveAdsButton");

    pointHolder = Node(root, "Score/Points");
    point1 = Node(root, "Score/Points/Point_1");
    point2 = Node(root, "Score/Points/Point_2");
    point3 = Node(root, "Score/Points/Point_3");
    tmpPoint1 = NodeComponent<Text>(root, "Score/Points/Point_1/Text");
    tmpPoint2 = NodeComponent<Text>(root, "Score/Points/Point_2/Text");
    tmpPoint3 = NodeComponent<Text>(root, "Score/Points/Point_3/Text");

    uiSetting = Node(root, "Settings");
    uiSound = Node(root, "Settings/Sound/Off");
    uiVirba = Node(root, "Settings/Music/Off");
    uiRemoveAds = Node(root, "RemoveAds");
    uiNotRemoveAds = Node(root, "RemoveAds/NotRemoved");
    uiRemovedAds = Node(root, "RemoveAds/Removed");

    noVideo = Node(root, "NoVideo");
    uiNoInternetLoginTime = Node(root, "NoInternet");
    retryInternetBtn = Node(root, "NoInternet/RetryButton");
    if (GameObject* popup = Node(root, "LostInternet")) {
        // An existing RetryInternet on the popup is reused and one is added only when the layout
        // has none. OnRewardedAdNotAvailable stores its retry action there, and the retry button
        // runs it.
        lostInternet = popup->GetComponent<RetryInternet>();
        if (!lostInternet) lostInternet = popup->AddComponent<RetryInternet>();
    }

    OnTap(root, "Home/StartButton", [self] {
        if (self) self->OnClickStartGame();
    });
    OnTap(root, "EquipNowButton", [self] {
        if (self) self->OnClickEquipNow();
    });
    // `k` is copied into each handler, so the four cards report 0 to 3.
    for (int k = 0; k < 4; ++k) {
        OnTap(root, engine::Str("Cards/Card_", k), [self, k] {
            if (self) self->OnClickItem(k);
        });
    }
    // The ad area on the last card reports 4, one past the cards' own indexes, so the level can
    // tell it from a tap on the card itself.
    OnTap(root, "Cards/Card_3/AdArea", [self] {
        if (self) self->OnClickItem(4);
    });
    OnTap(root, "Home/SuggestCustomize/OkButton", [self] {
        if (self) self->OnClickSuggestCustomizeUI();
    });
    OnTap(root, "Home/SettingsButton", [self] {
        if (self) self->OnClickSetting(true);
    });
    // The reward features' entry buttons open their panels (shown once those are in the scene).
    OnTap(root, "Home/Features/DailyButton", [self] {
        if (self) self->OnClickDailyReward(true);
    });
    OnTap(root, "Home/Features/OnlineButton", [self] {
        if (self) self->OnClickOnlineReward(true);
    });
    OnTap(root, "Home/Features/AchievementButton", [self] {
        if (self) self->OnClickAchievement(true);
    });
    OnTap(root, "NoVideo/OkButton", [self] {
        if (self) self->ShowPopupNoVideo(false);
    });
    OnTap(root, "Settings/CloseButton", [self] {
        if (self) self->OnClickSetting(false);
    });
    // Each toggle shows its off mark when the sound or music is on, and so switches it off.
    OnTap(root, "Settings/Sound", [self] {
        // The argument is the mark's new visibility, not the sound's new state: a hidden mark
        // gives true, and OnClickSound then shows the mark and passes false to the level. The
        // music toggle works the same way.
        if (self) self->OnClickSound(!(self->uiSound && self->uiSound->activeSelf()));
    });
    OnTap(root, "Settings/Music", [self] {
        if (self) self->OnClickVibra(!(self->uiVirba && self->uiVirba->activeSelf()));
    });
    OnTap(root, "Home/CustomizeButton", [self] {
        if (self) self->OnClickGoCustomize();
    });
    OnTap(root, "Home/QueenButton", [self] {
        if (self) self->OnClickGoQueenEvent();
    });
    OnTap(root, "Home/RemoveAdsButton", [self] {
        if (self) self->OnClickRemoveAds(true);
    });
    OnTap(root, "RemoveAds/CloseButton", [self] {
        if (self) self->OnClickRemoveAds(false);
    });
    OnTap(root, "RemoveAds/NotRemoved/BuyButton", [self] {
        if (self) self->OnClickBuyRemoveAds();
    });
    // Each upgrade has its pay button and its watch-an-ad button.
    for (bool ads : {false, true}) {
        // The loop hooks both buttons of both upgrades; the copied `ads` makes the pay button pass
        // false and the ad button true.
        const char* button = ads ? "AdButton" : "PayButton";
        OnTap(root, engine::Str("Home/Upgrades/Ruby/", button), [self, ads] {
            if (self) self->OnClickUpgradeRuby(ads);
        });
        OnTap(root, engine::Str("Home/Upgrades/Like/", button), [self, ads] {
            if (self) self->OnClickUpgradeLike(ads);
        });
    }
    OnTap(root, "LostInternet/RetryButton", [self] {
        if (self && self->lostInternet) self->lostInternet->OnClickRetryInternet();
    });
    OnTap(root, "LostInternet/CloseButton", [self] {
        if (self) self->ShowPopupLostInternet(false);
    });
    BindResultLayout(root);
}

void UIManager::Start() {
    engine::Ref<UIManager> self(this);
    if (auto* button =
            retryInternetBtn ? retryInternetBtn->GetComponent<engine::Button>() : nullptr)
        button->onClick.Add([self] {
            if (self) self->OnClickRetryInternet();
        });
    // The probe runs for the whole game from the first game-play scene on.
    InternetConnectionCheck::Instance();
}

// Only addresses are kept, so the profile, flow and level must outlive their use here. Handlers
// that need one of them test for null and do nothing before this call.
void UIManager::GetData(UserData& profile, GameFlow& flow, GamePlayActions& level) {
    userData = &profile;
    gameFlow = &flow;
    gamePlayManager = &level;
}

void UIManager::SaveProfile() {
    if (gameFlow) gameFlow->SaveUserData();
}

// [SECTION] Home screen

void UIManager::ShowUIFirstTime() {
    if (uiHome) {
        engine::Transform& home = uiHome->transform();
        // The first two children of Home stay as they are and the rest are hidden, so the order of
        // the children in the layout matters: a node moved ahead of those two would change what a
        // first-time player sees.
        for (int i = 2; i < home.childCount(); ++i)
            home.GetChild(i)->gameObject().SetActive(false);
    }
    if (tapToPlayTmp) {
        engine::Transform& prompt = tapToPlayTmp->transform();
        // The start height is set first so that the prompt bobs between -250 and -235, one second
        // each way, without end.
        prompt.localPosition.y = -250;
        tween::LocalMoveY(prompt, -235, 1).SetLoops(-1, engine::LoopType::Yoyo);
    }
    SetActive(fingerAnim, true);
}

void UIManager::HideHomeUI() {
    SetActive(uiHome, false);
}

void UIManager::RenderUserData(const UserData& profile) {
    // On the first play nothing is drawn: the battle labels keep the layout's text and the
    // remove-ads button is left as it is. From the second play on, both labels read for example
    // "BATTLE 2".
    if (profile.playTime == 1) return;
    std::string battle = engine::Str("BATTLE ", profile.playTime);
    if (battleCount) battleCount->text = battle;
    if (tmpTopicBattleCount) tmpTopicBattleCount->text = battle;
    if (zelk::AdsManager::HasRemoveAdsPack()) SetActive(btnRemoveAds, false);
}

void UIManager::ShowSetting(bool sound, bool music) {
    SetActive(uiSound, !sound);
    SetActive(uiVirba, !music);
}

void UIManager::ActiveDaily() {
    // The entry button shows only while its panel is bound, so the panel must be set before this
    // call. The next two methods follow the same rule.
    SetActive(btnDaily, static_cast<bool>(uiDailyReward));
}

void UIManager::ActiveOnline() {
    SetActive(btnOnline, static_cast<bool>(uiOnlineReward));
}

void UIManager::ActiveAchi() {
    SetActive(btnAchi, static_cast<bool>(uiAchievement));
}

void UIManager::ShowSuggestCustomizeUI() {
    SetActive(suggestCustomizeUI, true);
}

void UIManager::RenderRuby(float rubys) {
    std::string text = RubyText(rubys);
    for (auto& label : rubyTmp) {
        if (label) label->text = text;
    }
}

void UIManager::MoveRubyCounterUp() {
    if (rubtTrans) tween::LocalMoveY(rubtTrans->transform(), kRubyLevelY, 0.5f);
}

// Builds the scale of the like bar by copying the mark prefab once per step. At 5000 likes or more
// the step is 500 and the bar is made as tall as the requirement; from 50 up to 4999 the step is
// 50 and the bar keeps its size; below 50 nothing is drawn. For 1200 that gives 24 marks, the
// labelled ones reading 1150 down to 50, and for 6000 it gives 12, reading 5500 down to 500.
void UIManager::RenderNextMapProgress(int likeRequire, int /*maxLike*/) {
    if (!likePrefab || !likeContainer) return;
    int step;
    if (likeRequire >= 5000) {
        step = 500;
        if (auto* node = mapProgress ? mapProgress->GetComponent<engine::UINode>() : nullptr)
            node->size = {256, static_cast<float>(likeRequire)};
    } else if (likeRequire >= 50) {
        step = 50;
    } else {
        return;
    }
    int marks = likeRequire / step;
    for (int i = 0; i < marks; ++i) {
        GameObject* mark = engine::Instantiate(*likePrefab, &likeContainer->transform());
        mark->SetActive(true);
        engine::Transform& t = mark->transform();
        // The first mark stands for the full requirement and is left bare: its children, the label
        // among them, are hidden.
        if (i == 0) {
            for (engine::Transform* child : t.children())
                child->gameObject().SetActive(false);
            continue;
        }
        // The label is expected as the mark's second child, so reordering the prefab's children
        // would lose the numbers.
        if (t.childCount() > 1) {
            if (auto* label = t.GetChild(1)->gameObject().GetComponent<Text>())
                label->text = engine::Str(likeRequire - step * i);
        }
    }
}

// The caller decides whether the player can pay. The price is written only when the rubies
// suffice, as otherwise the ad button takes the place of the pay button; the level line is written
// in both cases.
void UIManager::ShowUpgradeRuby(bool rubyEnough, int ruby, int level) {
    if (rubyEnough) {
        SetActive(upgradeRubyAds, false);
        if (upgradeRubyTmp) upgradeRubyTmp->text = engine::Str(ruby);
    } else {
        SetActive(upgradeRubyRuby, false);
        SetActive(upgradeRubyAds, true);
    }
    if (bonusRubyLevel) bonusRubyLevel->text = engine::Str("LEVEL: ", level);
}

void UIManager::ShowUpgradeLike(bool rubyEnough, int ruby, int level) {
    if (rubyEnough) {
        SetActive(upgradeLikeAds, false);
        if (upgradeLikeTmp) upgradeLikeTmp->text = engine::Str(ruby);
    } else {
        SetActive(upgradeLikeRuby, false);
        SetActive(upgradeLikeAds, true);
    }
    if (bonusLikeLevel) bonusLikeLevel->text = engine::Str("LEVEL: ", level);
}

// [SECTION] Round

void UIManager::ShowTopic(const std::string& topic, const std::string& topicIconAddress) {
    if (!uiTopic) return;
    // The background is the image on the banner node itself. The test for an empty list comes
    // first because there would be no entry to pick from.
    if (auto* background = uiTopic->GetComponent<Image>(); background && !topicRandomImage.empty())
        background->sprite =
            topicRandomImage[size_t(engine::Random::Range(0, int(topicRandomImage.size())))];
    if (tmpTopic) tmpTopic->text = topic;
    // An empty address keeps the icon already shown.
    if (topicIcon && !topicIconAddress.empty()) topicIcon->sprite = topicIconAddress;
    uiTopic->SetActive(true);
    engine::Transform& banner = uiTopic->transform();
    engine::Ref<GameObject> target = uiTopic;
    // The breathing starts only when the slide has ended, growing to 1.04 in 0.8 s and back
    // without end. Nothing but a kill stops it, which TurnOffTopic does.
    tween::LocalMoveY(banner, kTopicShownY, 0.5f).OnComplete([target] {
        // The banner breathes while it stays up.
        if (target)
            tween::Scale(target->transform(), 1.04f, 0.8f)
                .SetEase(engine::Ease::InOutSine)
                .SetLoops(-1, engine::LoopType::Yoyo);
    });
}

void UIManager::TurnOffTopic() {
    if (uiTopic) {
        // The endless breathing must stop before the shrink, or both would drive the scale at
        // once. Killing after the shrink was created could take the shrink with it, and then its
        // callback would not hide the banner.
        tween::KillAll(uiTopic.get());
        engine::Ref<GameObject> target = uiTopic;
        tween::Scale(uiTopic->transform(), 0, 0.5f).OnComplete([target] {
            if (target) target->SetActive(false);
        });
    }
    HideLike();
}

void UIManager::ShowChoseTime(float choseTime) {
    if (!choseTimeFill) return;
    // A drain still running from a round cut short by equip-now gives way to this one.
    tween::KillAll(choseTimeFill.get());
    if (engine::Transform* timer = choseTimeFill->transform().parent())
        timer->gameObject().SetActive(true);
    choseTimeFill->SetFillAmount(1);
    engine::Ref<Image> fill = choseTimeFill;
    // Drains the bar from 1 to 0 over `choseTime` seconds; with 5 the bar is empty after 5 s. This
    // tween works through a getter and a setter, so the target must be set by hand for the KillAll
    // calls here and in HideChoseTime to find it.
    tween::To([fill] { return fill ? fill->fillAmount() : 0.0f; },
              [fill](float v) {
                  if (fill) fill->SetFillAmount(v);
              },
              0.0f, choseTime)
        .SetTarget(fill.get());
}

void UIManager::HideChoseTime() {
    if (!choseTimeFill) return;
    tween::KillAll(choseTimeFill.get());
    if (engine::Transform* timer = choseTimeFill->transform().parent())
        timer->gameObject().SetActive(false);
}

void UIManager::ShowEquipNow(bool shown) {
    SetActive(equipNowButton, shown);
}

// The slide is relative to where the counter stands at the call, so ShowLike and HideLike have to
// alternate, each after the other's half second is over. A call during a slide takes the halfway
// position as its start and the counter ends up elsewhere.
void UIManager::ShowLike() {
    if (!sessionLike) return;
    engine::Transform& t = sessionLike->transform();
    tween::LocalMoveX(t, t.localPosition.x + kLikeSlide, 0.5f);
}

void UIManager::HideLike() {
    if (!sessionLike) return;
    engine::Transform& t = sessionLike->transform();
    tween::LocalMoveX(t, t.localPosition.x - kLikeSlide, 0.5f);
}

void UIManager::LikeMoving() {
    if (sessionLike) tween::Scale(sessionLike->transform(), 0, 0.5f).SetDelay(1);
}

void UIManager::RenderLike(int like) {
    if (tmpSessionLike) tmpSessionLike->text = engine::Str(like, " LIKE");
}

void UIManager::RenderLikeEffect(bool byTime) {
    // The effects are UI pictures that pop out of the counter and fade as they grow.
    if (const engine::Ref<GameObject>& effect =
            byTime ? sessionLikeCircleEffect : sessionLikeChoseEffect) {
        engine::Transform& t = effect->transform();
        // An effect still growing from the last call is stopped first, because its callback would
        // hide the node in the middle of the new one. The scale then goes back to 0.3 so that each
        // pop starts small.
        tween::KillAll(effect.get());
        effect->SetActive(true);
        t.localScale = engine::Vec3{0.3f, 0.3f, 1};
        engine::Ref<GameObject> target = effect;
        tween::Scale(t, 1.4f, 0.5f).OnComplete([target] {
            if (target) target->SetActive(false);
        });
    }
    if (!sessionLike) return;
    engine::Transform& t = sessionLike->transform();
    tween::NewSequence()
        .Append(tween::Scale(t, 1.15f, 0.25f))
        .Append(tween::Scale(t, 1.0f, 0.5f))
        .SetTarget(sessionLike.get());
}

// An index outside the icon list leaves the present picture, so callers may pass a value without
// checking it.
void UIManager::SetReactionIcon(int index) {
    if (selectReactionImg && index >= 0 && index < int(reactionIcon.size()))
        selectReactionImg->sprite = reactionIcon[size_t(index)];
}

void UIManager::SelectReaction(int index) {
    if (!selectReactionImg) return;
    engine::Transform& t = selectReactionImg->transform();
    engine::Ref<UIManager> self(this);
    // Imitates a card flip: the width shrinks to 0 in 0.13 s, the picture is swapped while it is
    // too thin to see, and the width grows back. The swap therefore has to stay between the two
    // scale steps. Height and depth keep the values read when the sequence is built.
    tween::NewSequence()
        .Append(tween::Scale(t, engine::Vec3{0, t.localScale.y, t.localScale.z}, 0.13f))
        .AppendCallback([self, index] {
            if (self) self->SetReactionIcon(index);
        })
        .Append(tween::Scale(t, engine::Vec3{1, t.localScale.y, t.localScale.z}, 0.13f))
        .SetTarget(&selectReactionImg->gameObject());
}

void UIManager::ResetSelectReaction() {
    if (!selectReactionImg) return;
    engine::Transform& t = selectReactionImg->transform();
    engine::Ref<UIManager> self(this);
    // The same flip as in SelectReaction after a pause of half a second, so the picked reaction
    // stays visible before the resting icon returns at about 0.63 s.
    tween::NewSequence()
        .AppendInterval(0.5f)
        .Append(tween::Scale(t, engine::Vec3{0, t.localScale.y, t.localScale.z}, 0.13f))
        .AppendCallback([self] {
            if (self) self->SetReactionIcon(kNeutralReaction);
        })
        .Append(tween::Scale(t, engine::Vec3{1, t.localScale.y, t.localScale.z}, 0.13f))
        .SetTarget(&selectReactionImg->gameObject());
}

void UIManager::LoadReachtionTmp(const std::string& spritePath) {
    engine::Ref<UIManager> self(this);
    // The file is loaded as raw bytes only to check that it exists and has a readable PNG header;
    // the picture itself is then shown by its path. The status is tested first, so the result of a
    // failed load is not read.
    engine::Assets::LoadAsync<engine::TextAsset>(spritePath)
        .Completed([self, spritePath](const engine::AssetHandle<engine::TextAsset>& handle) {
            int width = 0, height = 0;
            bool picture = handle.Status() == engine::AsyncStatus::Succeeded &&
                           engine::ReadPngSize(handle.Result()->text, width, height);
            if (!picture) {
                engine::LogWarning("AssetReference failed to load.");
                return;
            }
            if (self) self->ShowReactionTmp(spritePath);
        });
}

void UIManager::ShowReactionTmp(const std::string& sprite) {
    if (!reactionTmp) return;
    reactionTmp->sprite = sprite;
    engine::Transform& t = reactionTmp->transform();
    GameObject* node = &reactionTmp->gameObject();
    // An unfinished sequence must be stopped before the new picture starts, because its last step
    // clears the sprite and would blank the new one.
    tween::KillAll(node);
    node->SetActive(true);
    engine::Ref<Image> picture = reactionTmp;
    // The picture pops to full size at the centre, holds briefly, tilts and returns, then flies
    // off while shrinking to 0. The half second at the end lets it vanish before the sprite is
    // cleared.
    tween::NewSequence()
        .Append(tween::Scale(t, 1, 0.15f))
        .Join(tween::LocalMove(t, engine::Vec3::Zero(), 0.1f))
        .AppendInterval(0.15f)
        .Append(tween::LocalRotate(t, {5, 10, 0}, 0.75f).SetLoops(2, engine::LoopType::Yoyo))
        .Append(tween::LocalMove(t, {1000, 800, -400}, 0.1f))
        .Join(tween::Scale(t, 0, 0.15f))
        .AppendInterval(0.5f)
        .AppendCallback([picture] {
            // The picture is let go once it has flown off.
            if (picture) picture->sprite.clear();
        })
        .SetTarget(node);
}

void UIManager::ShowPoint(int first, int second, int third) {
    if (tmpPoint1) tmpPoint1->text = engine::Str(first);
    if (tmpPoint2) tmpPoint2->text = engine::Str(second);
    if (tmpPoint3) tmpPoint3->text = engine::Str(third);
    // The texts are written before this test, so the scores are right even when the animated board
    // is incomplete.
    if (!pointHolder || !point1 || !point2 || !point3) return;
    engine::Transform& holder = pointHolder->transform();
    std::vector<engine::Ref<GameObject>> cards{point1, point2, point3};
    pointHolder->SetActive(true);
    tween::KillAll(pointHolder.get());
    // The board rises in 0.25 s, the three cards turn to face the player one after another at 0.5
    // s each, everything holds for 0.5 s and the board drops in 0.25 s: 2.5 s in all. A step added
    // here delays the ones after it.
    auto sequence = tween::NewSequence();
    sequence.Append(tween::LocalMove(holder, {0, kPointHolderShownY, 0}, 0.25f));
    for (const auto& card : cards)
        sequence.Append(tween::LocalRotate(card->transform(), {0, 0, 0}, 0.5f));
    sequence.AppendInterval(0.5f)
        .Append(tween::LocalMove(holder, {0, kPointHolderAwayY, 0}, 0.25f))
        .AppendCallback([cards] {
            // The cards are turned back only once the board is away, so the next ShowPoint can
            // reveal them again.
            for (const auto& card : cards) {
                if (card) card->transform().SetLocalEulerAngles({0, 180, 0});
            }
        })
        .SetTarget(pointHolder.get());
}

// [SECTION] Buttons

void UIManager::OnClickStartGame() {
    // The level decides what a tap means; this class only passes it on, and without a level the
    // tap does nothing. The other forwarding handlers below follow the same pattern.
    if (gamePlayManager) gamePlayManager->StartGame();
}

void UIManager::OnClickGoHome() {
    if (gamePlayManager) gamePlayManager->CombackHome();
}

void UIManager::OnClickGoCustomize() {
    if (gamePlayManager) gamePlayManager->GoCustomize();
}

void UIManager::OnClickGoQueenEvent() {
    if (gamePlayManager) gamePlayManager->GoQueenEvent();
}

void UIManager::OnClickEquipNow() {
    if (gamePlayManager) gamePlayManager->EquipItemNow();
}

void UIManager::OnClickItem(int index) {
    if (gamePlayManager) gamePlayManager->OnClickItem(index);
}

void UIManager::OnClickSuggestCustomizeUI() {
    SetActive(suggestCustomizeUI, false);
    if (gamePlayManager) gamePlayManager->ShowSuggestCustomizeDone();
}

void UIManager::OnClickSetting(bool turnOn) {
    SetActive(uiSetting, turnOn);
}

void UIManager::OnClickSound(bool turnOn) {
    // `turnOn` refers to the off mark, so the level receives the opposite: a shown mark means
    // sound false.
    SetActive(uiSound, turnOn);
    if (gamePlayManager) gamePlayManager->ChangeSoundState(!turnOn);
}

void UIManager::OnClickVibra(bool turnOn) {
    SetActive(uiVirba, turnOn);
    if (gamePlayManager) gamePlayManager->ChangeMusicState(!turnOn);
}

void UIManager::OnClickRestore(bool state) {
    SetActive(uiRestore, state);
}

void UIManager::OnClickRemoveAds(bool turnOn) {
    SetActive(uiRemoveAds, turnOn);
    bool removed = zelk::AdsManager::HasRemoveAdsPack();
    SetActive(uiRemovedAds, removed);
    SetActive(uiNotRemoveAds, !removed);
}

void UIManager::OnClickBuyRemoveAds() {
    engine::Log("Buy remove ads");
    if (gamePlayManager) gamePlayManager->RemoveAds();
}

void UIManager::SkipNextOpenAds() {
    zelk::AdsManager::Instance().skipAppOpenAdOnNextShowRequest = true;
}

void UIManager::OnClickUpgradeLike(bool ads) {
    if (gamePlayManager) gamePlayManager->UpgradeLikeBonus(ads);
}

void UIManager::OnClickUpgradeRuby(bool ads) {
    if (gamePlayManager) gamePlayManager->UpgradeRubyBonus(ads);
}

// `visitedFirstTime` refers to a field of the profile, so setting it here and saving makes the
// first-visit event go out once per profile. A first opening logs both events, for instance
// "visit_daily_reward_first_time" and then "visit_daily_reward"; later openings log the second
// only, and closing does not log it. Without a panel the method returns early and leaves the flag
// unset for a later visit.
void UIManager::OnClickEntryPanel(GameObject* panel, bool state, bool& visitedFirstTime,
                                  const char* firstEvent, const char* event) {
    if (!panel) {
        engine::LogWarning("UIManager: no panel in this scene for ", event);
        return;
    }
    panel->SetActive(state);
    if (!visitedFirstTime) {
        zelk::GAManager::LogEvent(firstEvent);
        visitedFirstTime = true;
        SaveProfile();
    }
    if (state) zelk::GAManager::LogEvent(event);
}

void UIManager::OnClickDailyReward(bool state) {
    if (!userData) return;
    OnClickEntryPanel(uiDailyReward.get(), state, userData->visitDailyRewardFirstTime,
                      "visit_daily_reward_first_time", "visit_daily_reward");
}

void UIManager::OnClickOnlineReward(bool state) {
    if (!userData) return;
    OnClickEntryPanel(uiOnlineReward.get(), state, userData->visitOnlineRewardFirstTime,
                      "visit_online_reward_first_time", "visit_online_reward");
}

void UIManager::OnClickAchievement(bool state) {
    if (!userData) return;
    OnClickEntryPanel(uiAchievement.get(), state, userData->visitAchievementFirstTime,
                      "visit_achievement_first_time", "visit_achievement");
}

// [SECTION] Popups

void UIManager::ShowPopupLostInternet(bool isShow) {
    if (lostInternet) lostInternet->gameObject().SetActive(isShow);
}

void UIManager::ShowPopupNoVideo(bool isShow) {
    SetActive(noVideo, isShow);
}

void UIManager::OnRewardedAdNotAvailable(const zelk::Notification& notification) {
    // A missing checker counts as no connection. With a connection the ad itself was unavailable
    // and a plain notice is enough; without one the popup offers a retry.
    InternetConnectionCheck* check = InternetConnectionCheck::FindInstance();
    if (check && check->hasConnection) {
        engine::Log("Video ad not available");
        ShowPopupNoVideo(true);
        return;
    }
    engine::Log("No internet connection");
    if (!lostInternet) return;
    std::function<void()> success;
    // The payload is a std::any. The pointer form of any_cast yields null for another type instead
    // of throwing, so `success` then stays empty.
    if (const auto* action = std::any_cast<std::function<void()>>(&notification.data))
        success = *action;
    engine::Ref<UIManager> self(this);
    lostInternet->retryAction = [self, success] {
        static constexpr const char* kPlacement = "No internet connection recall";
        // The popup goes while the ad is asked for; a second refusal brings it back.
        if (self) self->ShowPopupLostInternet(false);
        // A bound showRewardedAd takes precedence over the ad controller. The callback from the
        // refused request is passed along, so a retry that succeeds still gives the reward the
        // player first asked for.
        if (self && self->showRewardedAd)
            self->showRewardedAd(kPlacement, success);
        else
            MyAdController::Instance().ShowRewardedAd(kPlacement, success);
    };
    ShowPopupLostInternet(true);
}

bool UIManager::HandleNotification(std::string_view handlerName,
                                   const zelk::Notification& notification) {
    // Each row pairs a notification name with its handler. A new notification needs a row here and
    // matching calls in OnEnable and OnDisable.
    static constexpr zelk::NotificationHandler<UIManager> kHandlers[] = {
        {zelk::AdsManager::kOnRewardedAdNotAvailable, &UIManager::OnRewardedAdNotAvailable}};
    return zelk::CallNotificationHandler(*this, kHandlers, handlerName, notification);
}

void UIManager::OnEnable() {
    zelk::AdsManager::NotificationCenter().AddObserver(this,
                                                       zelk::AdsManager::kOnRewardedAdNotAvailable);
}

void UIManager::OnDisable() {
    // The ads manager outlives the scenes; at shutdown it may be gone first.
    if (zelk::AdsManager::HasInstance())
        zelk::AdsManager::NotificationCenter().RemoveObserver(
            this, zelk::AdsManager::kOnRewardedAdNotAvailable);
}

// [SECTION] Connectivity

void UIManager::StartCheckingInternet() {
    // The previous loop is stopped first, so calling this again does not leave two checks running
    // side by side.
    StopRoutine(internetCheck_);
    internetCheck_ = StartRoutine(CheckInternetEvery5s());
}

engine::Routine UIManager::CheckInternetEvery5s() {
    while (true) {
        InternetChecking();
        // Real seconds: the check must go on while the game is frozen.
        co_await engine::WaitRealtime(kInternetCheckSeconds);
    }
}

// Offline, the notice is shown and the time scale drops to 0, which freezes whatever runs on
// scaled time. Online, the level is told, the notice goes and the scale returns to 1. That happens
// at each good check, so another time scale set elsewhere lasts until the next check, at most
// about 5 s.
void UIManager::InternetChecking() {
    if (sdk::Network::Reachability() == sdk::NetworkReachability::NotReachable) {
        SetActive(uiNoInternetLoginTime, true);
        engine::Time::timeScale = 0;
        return;
    }
    if (gamePlayManager) gamePlayManager->MarkHadInternet();
    SetActive(uiNoInternetLoginTime, false);
    engine::Time::timeScale = 1;
}

void UIManager::OnClickRetryInternet() {
    // Set before the settings open, so that OnApplicationPause finds the flag when the player
    // comes back.
    justLostInternet = true;
    Utils::OpenWiFiSettings();
}

void UIManager::OnApplicationPause(bool paused) {
    // Acts only on a resume that follows a tap on retry. The game is then unfrozen at once without
    // asking the network again; if there is still no connection, the next run of InternetChecking
    // freezes it once more. Clearing the flag below keeps ordinary resumes from doing the same.
    if (paused || !justLostInternet) return;
    if (gamePlayManager) gamePlayManager->MarkHadInternet();
    SetActive(uiNoInternetLoginTime, false);
    engine::Time::timeScale = 1;
    justLostInternet = false;
}
