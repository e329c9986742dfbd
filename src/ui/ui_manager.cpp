#include "ui/ui_manager.h"

#include <climits>
#include <cmath>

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
#include "zelk/ads/ads_manager.h"
#include "zelk/services/ga_manager.h"

using engine::GameObject;
using engine::Image;
using engine::Text;
namespace tween = engine::tween;

namespace {

// Every 5 s while the scene lives.
constexpr float kInternetCheckSeconds = 5;

void SetActive(const engine::Ref<GameObject>& node, bool active) {
    if (node) node->SetActive(active);
}

GameObject* Node(GameObject& root, std::string_view path) {
    engine::Transform* t = root.transform().Find(path);
    return t ? &t->gameObject() : nullptr;
}

template <class T>
T* NodeComponent(GameObject& root, std::string_view path) {
    GameObject* node = Node(root, path);
    return node ? node->GetComponent<T>() : nullptr;
}

// Hooks the button at `path` to `action`; a layout without it keeps working.
void OnTap(GameObject& root, std::string_view path, std::function<void()> action) {
    if (auto* button = NodeComponent<engine::Button>(root, path)) {
        button->onClick.Add(std::move(action));
    } else {
        engine::LogWarning("UIManager: the layout has no button at ", path);
    }
}

// The truncated amount with its M or B suffix; amounts past the integer range count as the
// largest integer, so they read as billions.
std::string RubyText(float rubys) {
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
    if (v <= 999999) return engine::Str(v);
    if (v <= 999999999) return engine::Str(v / 1000000, "M");
    return engine::Str(v / 1000000000, "B");
}

// A copy of the UI node `from` (its size, picture and label, and its children's) under `parent`,
// active: the ruler's marks are made from the template mark this way.
GameObject* CopyNode(const GameObject& from, engine::Transform* parent) {
    GameObject* to = GameObject::Create(from.name, parent);
    to->transform().localPosition = from.transform().localPosition;
    to->transform().localScale = from.transform().localScale;
    if (auto* node = from.GetComponent<engine::UINode>()) {
        auto* copy = to->AddComponent<engine::UINode>();
        copy->size = node->size;
        copy->pivot = node->pivot;
        copy->stretch = node->stretch;
    }
    if (auto* image = from.GetComponent<Image>()) {
        auto* copy = to->AddComponent<Image>();
        copy->sprite = image->sprite;
        copy->color = image->color;
        copy->type = image->type;
        copy->border = image->border;
        copy->raycastTarget = false;
    }
    if (auto* text = from.GetComponent<Text>()) {
        auto* copy = to->AddComponent<Text>();
        copy->text = text->text;
        copy->fontSize = text->fontSize;
        copy->color = text->color;
        copy->align = text->align;
        copy->bold = text->bold;
        copy->wrap = text->wrap;
    }
    for (engine::Transform* child : from.transform().children()) {
        GameObject* c = CopyNode(child->gameObject(), &to->transform());
        c->SetActive(child->gameObject().activeSelf());
    }
    return to;
}

}  // namespace

// [SECTION] Binding

void UIManager::BindLayout(GameObject& root) {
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
                    "Sprites/UI/star.png", "Sprites/UI/badge_gold.png",
                    "Sprites/UI/badge_berry.png"};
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

    uiSetting = Node(root, "Settings");
    uiSound = Node(root, "Settings/Sound/Off");
    uiVirba = Node(root, "Settings/Music/Off");

    noVideo = Node(root, "NoVideo");
    uiNoInternetLoginTime = Node(root, "NoInternet");

    OnTap(root, "Home/StartButton", [self] {
        if (self) self->OnClickStartGame();
    });
    OnTap(root, "EquipNowButton", [self] {
        if (self) self->OnClickEquipNow();
    });
    for (int k = 0; k < 4; ++k) {
        OnTap(root, engine::Str("Cards/Card_", k), [self, k] {
            if (self) self->OnClickItem(k);
        });
    }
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
        if (self) self->OnClickSound(!(self->uiSound && self->uiSound->activeSelf()));
    });
    OnTap(root, "Settings/Music", [self] {
        if (self) self->OnClickVibra(!(self->uiVirba && self->uiVirba->activeSelf()));
    });
}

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
        for (int i = 2; i < home.childCount(); ++i)
            home.GetChild(i)->gameObject().SetActive(false);
    }
    if (tapToPlayTmp) {
        engine::Transform& prompt = tapToPlayTmp->transform();
        prompt.localPosition.y = -250;
        tween::LocalMoveY(prompt, -235, 1).SetLoops(-1, engine::LoopType::Yoyo);
    }
    SetActive(fingerAnim, true);
}

void UIManager::HideHomeUI() {
    SetActive(uiHome, false);
}

void UIManager::RenderUserData(const UserData& profile) {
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
        GameObject* mark = CopyNode(*likePrefab, &likeContainer->transform());
        engine::Transform& t = mark->transform();
        if (i == 0) {
            for (engine::Transform* child : t.children())
                child->gameObject().SetActive(false);
            continue;
        }
        if (t.childCount() > 1) {
            if (auto* label = t.GetChild(1)->gameObject().GetComponent<Text>())
                label->text = engine::Str(likeRequire - step * i);
        }
    }
}

// [SECTION] Round

void UIManager::ShowTopic(const std::string& topic, const std::string& topicIconAddress) {
    if (!uiTopic) return;
    if (auto* background = uiTopic->GetComponent<Image>(); background && !topicRandomImage.empty())
        background->sprite =
            topicRandomImage[size_t(engine::Random::Range(0, int(topicRandomImage.size())))];
    if (tmpTopic) tmpTopic->text = topic;
    if (topicIcon && !topicIconAddress.empty()) topicIcon->sprite = topicIconAddress;
    uiTopic->SetActive(true);
    engine::Transform& banner = uiTopic->transform();
    engine::Ref<GameObject> target = uiTopic;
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

void UIManager::SetReactionIcon(int index) {
    if (selectReactionImg && index >= 0 && index < int(reactionIcon.size()))
        selectReactionImg->sprite = reactionIcon[size_t(index)];
}

void UIManager::SelectReaction(int index) {
    if (!selectReactionImg) return;
    engine::Transform& t = selectReactionImg->transform();
    engine::Ref<UIManager> self(this);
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
    tween::KillAll(node);
    node->SetActive(true);
    engine::Ref<Image> picture = reactionTmp;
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

// [SECTION] Buttons

void UIManager::OnClickStartGame() {
    if (gamePlayManager) gamePlayManager->StartGame();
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
    SetActive(uiSound, turnOn);
    if (gamePlayManager) gamePlayManager->ChangeSoundState(!turnOn);
}

void UIManager::OnClickVibra(bool turnOn) {
    SetActive(uiVirba, turnOn);
    if (gamePlayManager) gamePlayManager->ChangeMusicState(!turnOn);
}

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

void UIManager::ShowPopupNoVideo(bool isShow) {
    SetActive(noVideo, isShow);
}

void UIManager::OnRewardedAdNotAvailable(const zelk::Notification&) {
    engine::Log("Video ad not available");
    ShowPopupNoVideo(true);
}

bool UIManager::HandleNotification(std::string_view handlerName,
                                   const zelk::Notification& notification) {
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
    StopRoutine(internetCheck_);
    internetCheck_ = StartRoutine(CheckInternetEvery5s());
}

engine::Routine UIManager::CheckInternetEvery5s() {
    while (true) {
        InternetChecking();
        co_await engine::Wait(kInternetCheckSeconds);
    }
}

void UIManager::InternetChecking() {
    if (gamePlayManager) gamePlayManager->MarkHadInternet();
    SetActive(uiNoInternetLoginTime, false);
    engine::Time::timeScale = 1;
}

void UIManager::OnApplicationPause(bool paused) {
    if (paused || !justLostInternet) return;
    if (gamePlayManager) gamePlayManager->MarkHadInternet();
    SetActive(uiNoInternetLoginTime, false);
    engine::Time::timeScale = 1;
    justLostInternet = false;
}
