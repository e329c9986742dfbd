// UIManager: the game-play scene's interface. It shows what the level controller tells it (the
// home screen and its counters, the topic banner, the round timer, the like counter, the pick
// reaction and the reaction picture, the map-progress ruler, the no-connection panel) and
// forwards the player's taps to the level through GamePlayActions. It keeps almost no state of
// its own. Positions are the canvas's local units (1080 x 1920, y up, origin at the parent's
// pivot); BindLayout binds every field to its node of content/Layouts/GamePlay.json.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "ui/game_play_actions.h"
#include "zelk/services/notification_center.h"

struct AllModelData;
struct CustomizeData;
struct UserData;
class GameFlow;
class RetryInternet;
namespace engine {
class Image;
class Text;
}  // namespace engine

class UIManager : public engine::Component, public zelk::NotificationObserver {
  public:
    // Where the topic banner comes to rest, and how far the like counter slides in and out.
    static constexpr float kTopicShownY = -435;
    static constexpr float kLikeSlide = 600;
    // The ruby counter's height once the level runs.
    static constexpr float kRubyLevelY = 650;
    // Index of the neutral pick reaction in reactionIcon.
    static constexpr int kNeutralReaction = 4;

    // [SECTION] Fields (bound by the scene, BindLayout)

    // Round
    engine::Ref<engine::Image> choseTimeFill;
    engine::Ref<engine::GameObject> uiTopic;
    engine::Ref<engine::Text> tmpTopic;
    engine::Ref<engine::Text> tmpTopicBattleCount;
    std::vector<std::string> topicRandomImage;  // banner backgrounds, one drawn per level
    engine::Ref<engine::Image> topicIcon;
    engine::Ref<engine::Image> selectReactionImg;
    std::vector<std::string> reactionIcon;  // by picked card, then the neutral one
    engine::Ref<engine::Image> reactionTmp;
    engine::Ref<engine::GameObject> equipNowButton;
    // Likes
    engine::Ref<engine::Text> tmpSessionLike;
    engine::Ref<engine::GameObject> sessionLike;
    engine::Ref<engine::GameObject> sessionLikeChoseEffect;   // burst for likes of a pick
    engine::Ref<engine::GameObject> sessionLikeCircleEffect;  // ring for likes that come with time
    // Score board: the holder slides in and the three cards flip face-up one by one.
    engine::Ref<engine::GameObject> pointHolder, point1, point2, point3;
    engine::Ref<engine::Text> tmpPoint1, tmpPoint2, tmpPoint3;
    // Map progress
    engine::Ref<engine::GameObject> mapProgress;
    engine::Ref<engine::GameObject> likePrefab;  // ruler mark; its child 1 is a Text
    engine::Ref<engine::GameObject> likeContainer;
    // Home
    engine::Ref<engine::GameObject> uiHome;
    engine::Ref<engine::Text> tmpUserName;
    engine::Ref<engine::Text> battleCount;
    engine::Ref<engine::GameObject> tapToPlayTmp;
    engine::Ref<engine::GameObject> fingerAnim;
    engine::Ref<engine::GameObject> suggestCustomizeUI;
    engine::Ref<engine::GameObject> btnDaily, btnOnline, btnAchi;
    engine::Ref<engine::GameObject> uiDailyReward, uiOnlineReward, uiAchievement;
    // Rubies
    std::vector<engine::Ref<engine::Text>> rubyTmp;
    engine::Ref<engine::GameObject> rubtTrans;
    // Upgrades: pay-with-rubies and watch-an-ad buttons, price and level labels.
    engine::Ref<engine::GameObject> upgradeLikeRuby, upgradeRubyRuby, upgradeLikeAds,
        upgradeRubyAds;
    engine::Ref<engine::Text> upgradeLikeTmp, upgradeRubyTmp, bonusRubyLevel, bonusLikeLevel;
    // Settings
    engine::Ref<engine::GameObject> uiSetting, uiSound, uiVirba, btnRemoveAds;
    engine::Ref<engine::GameObject> uiRestore, uiRemoveAds, uiNotRemoveAds, uiRemovedAds;
    // Popups
    engine::Ref<RetryInternet> lostInternet;  // the retry-connection popup
    engine::Ref<engine::GameObject> noVideo;  // no rewarded ad to show
    engine::Ref<engine::GameObject> uiNoInternetLoginTime;
    engine::Ref<engine::GameObject> retryInternetBtn;

    // Result screens (result_screens.cpp): win, lose, the reward offer, topic and map progress.
    engine::Ref<engine::GameObject> uiWin;
    std::vector<engine::Ref<engine::GameObject>> bonusBtn;  // by reward kind: 0 rubies, 1 stars
    engine::Ref<engine::GameObject> noThanksBtn;            // the plain collect, shown late
    engine::Ref<engine::Text> winStarTmp, winRubyRewardTmp;
    engine::Ref<engine::GameObject> uiLose;
    engine::Ref<engine::Text> loseStarTmp, loseRubyRewardTmp;
    engine::Ref<engine::GameObject> uiCustomizeReward;
    // The offer's three card pictures; each card is its picture's grandparent.
    engine::Ref<engine::Image> modelItem, effectItem, animItem;
    engine::Ref<engine::Text> animItemTmp;
    engine::Ref<engine::GameObject> uiNextTopic;
    engine::Ref<engine::Text> topicNameTmp, topicProgressTmp;
    engine::Ref<engine::GameObject> topicProgressBgImg;
    engine::Ref<engine::Image> topicProgressFill, nextTopicImg;
    engine::Ref<engine::GameObject> uiNextMap;
    engine::Ref<engine::Image> fillNextMap, cityImg;
    engine::Ref<engine::GameObject> uiClaimNewMap;
    engine::Ref<engine::Image> popCityImg;
    engine::Ref<engine::Text> popCityTmp;
    // The reward offer's pending picks, kept until a card is claimed.
    int tempModelItemIndex = -1;
    int tempEffectItemIndex = -1;  // an effect's effectID
    int tempEffectType = 0;
    int tempAnimItemIndex = -1;  // a walk animation
    bool animItemType = false;   // the animation card offers a walk animation

    // Own state: the level, and the profile with the flow that saves it.
    engine::Ref<GamePlayActions> gamePlayManager;
    UserData* userData = nullptr;
    engine::Ref<GameFlow> gameFlow;
    bool justLostInternet = false;
    // Asks for a rewarded ad (the retry of the no-connection popup): true when one is on its
    // way, and then `onReward` runs once the player has earned it. The game's ad controller
    // unless a test gives another.
    using RewardedAdRequest =
        std::function<bool(const std::string& placement, std::function<void()> onReward)>;
    RewardedAdRequest showRewardedAd;

    // Binds the fields to the nodes of the game-play layout under `root` and hooks its buttons.
    // A node the layout lacks leaves its field empty; the operations skip empty fields.
    void BindLayout(engine::GameObject& root);
    void GetData(UserData& profile, GameFlow& flow, GamePlayActions& level);

    // [SECTION] Home screen

    // The first-play home: only the first two children of the home panel stay, the tap-to-play
    // prompt bobs and the pointing hand shows.
    void ShowUIFirstTime();
    void HideHomeUI();
    // From play 2 on: "BATTLE {0}" with the play count; hides the remove-ads button when the
    // remove-ads pack is active.
    void RenderUserData(const UserData& profile);
    void ShowSetting(bool sound, bool music);
    // The entry buttons of the reward features; each shows only when its panel is in the scene.
    void ActiveDaily();
    void ActiveOnline();
    void ActiveAchi();
    void ShowSuggestCustomizeUI();
    // "{0}", "{0}M" or "{0}B" of the truncated amount, on every ruby label.
    void RenderRuby(float rubys);
    // Slides the ruby counter to the level's height.
    void MoveRubyCounterUp();
    // The map-progress ruler: marks every 500 likes from 5000 on, every 50 from 50 on.
    void RenderNextMapProgress(int likeRequire, int maxLike);
    // The upgrade offers: the price when the wallet covers it, else the watch-an-ad button; a
    // pay button hidden once stays hidden.
    void ShowUpgradeRuby(bool rubyEnough, int ruby, int level);
    void ShowUpgradeLike(bool rubyEnough, int ruby, int level);

    // [SECTION] Round

    void ShowTopic(const std::string& topic, const std::string& topicIconAddress);
    void TurnOffTopic();
    // Snaps the round timer full and drains it over `choseTime` seconds.
    void ShowChoseTime(float choseTime);
    // The round timer goes once the rounds are over.
    void HideChoseTime();
    // The equip-now button is up while a round runs.
    void ShowEquipNow(bool shown);
    void ShowLike();
    void HideLike();
    void LikeMoving();
    void RenderLike(int like);
    void RenderLikeEffect(bool byTime);
    // The pick reaction for card `index` (0 to 3); ResetSelectReaction goes back to neutral.
    void SelectReaction(int index);
    void ResetSelectReaction();
    // Loads the reaction picture at `spritePath` and plays it; a failed load shows nothing.
    void LoadReachtionTmp(const std::string& spritePath);
    // The three-score board: slides in, flips the cards, slides out.
    void ShowPoint(int point1, int point2, int point3);

    // [SECTION] Result screens (result_screens.cpp)

    // The labels of the win and lose screens: the stars, and "+" and the rubies.
    void ThrowUIWinData(int star, int ruby);
    void ThrowUILoseData(int star, int ruby);
    // The win screen at once; its plain collect button grows in after 2.5 s.
    void ShowUIWin();
    void ShowBtnBonus(int index);
    // The win screen goes; the like counter comes back and slides in.
    void HideUIWin();
    void ShowUILost();
    // The bonus button: a rewarded ad "GamePlay Claim x2 Ruby"; once watched, 1 doubles the
    // stars and pays the rubies, 0 pays double rubies; then step 4 and the win screen goes.
    void OnClickGoToStep4Ads(int whatIsReward);
    // The plain collect: the rubies, step 4, and the win screen goes.
    void OnClickGoToStep4();
    // The lose screen's replay: the rubies, and after 2 s the queen-event scene.
    void OnClickReplay();
    // The reward offer: a model, an effect and a walk the player does not own, or with
    // `loadWinAnim` up to three win animations; the game stands still while it is open.
    void LoadRewardItem(const UserData& profile, const AllModelData& allModelData,
                        const CustomizeData& customizeData, bool loadWinAnim);
    // Claims offer card `item` (0 model, 1 effect, 2 animation) and closes the offer.
    void OnClickClaimWinRewardItem(int item);
    void OnClickCloseRewardItem();
    // The topic progress card opening at `currentProgress` - 20 percent and filling to
    // `currentProgress`; at 100 it reveals the next topic.
    void ShowUINextTopicProgress(int currentProgress, const std::string& topicHideImg,
                                 const std::string& topicName);
    void ShowUiOpenNextTopic(const std::string& topicName, const std::string& topicShowImg);
    // The map progress bar slides in and fills to `fillValue`; then the new-map popup when a
    // map was unlocked, else the level's CompareDone.
    void ShowNextMapProgress(float fillValue, const std::string& cityImgAddress,
                             const std::string& cityImgPopup, const std::string& cityName,
                             bool justUnlockMap);
    // "unlock " and the map's name.
    void ShowNextMapPopup(const std::string& cityImgAddress, const std::string& cityName);
    void OnCLickTurnNextMapPopupOff();
    // Slides the ruby counter to local height `y` in `seconds`.
    void MoveRubyCounter(float y, float seconds);

    // [SECTION] Buttons

    void OnClickStartGame();
    void OnClickGoHome();
    void OnClickGoCustomize();
    void OnClickGoQueenEvent();
    void OnClickEquipNow();
    void OnClickItem(int index);
    void OnClickSuggestCustomizeUI();
    void OnClickSetting(bool turnOn);
    void OnClickSound(bool turnOn);
    void OnClickVibra(bool turnOn);
    void OnClickRestore(bool state);
    void OnClickRemoveAds(bool turnOn);
    void OnClickBuyRemoveAds();
    void SkipNextOpenAds();
    void OnClickUpgradeLike(bool ads);
    void OnClickUpgradeRuby(bool ads);
    void OnClickDailyReward(bool state);
    void OnClickOnlineReward(bool state);
    void OnClickAchievement(bool state);

    // [SECTION] Popups

    void ShowPopupLostInternet(bool isShow);
    void ShowPopupNoVideo(bool isShow);
    // The ads manager had no rewarded ad for a request. With a connection the player is told
    // there is no video; without one the retry popup asks again, with the request's reward.
    void OnRewardedAdNotAvailable(const zelk::Notification& notification);
    bool HandleNotification(std::string_view handlerName,
                            const zelk::Notification& notification) override;
    // Listens to the ads manager while enabled.
    void OnEnable() override;
    void OnDisable() override;
    // Hooks the retry button of the no-connection panel and makes sure the connection probe
    // runs.
    void Start() override;

    // [SECTION] Connectivity

    // Runs InternetChecking now and every 5 s.
    void StartCheckingInternet();
    // With any network reachable the level's gate opens and the game runs; without, the
    // blocking panel shows and the game is frozen (time scale 0).
    void InternetChecking();
    // The blocking panel's retry: opens the network settings; the return to the game resumes it.
    void OnClickRetryInternet();
    void OnApplicationPause(bool paused) override;

  private:
    // Binds the result screens' nodes and buttons (result_screens.cpp).
    void BindResultLayout(engine::GameObject& root);
    void ShowReactionTmp(const std::string& sprite);
    void SetReactionIcon(int index);
    // The shared steps of the three entry panels.
    void OnClickEntryPanel(engine::GameObject* panel, bool state, bool& visitedFirstTime,
                           const char* firstEvent, const char* event);
    void SaveProfile();
    engine::Routine CheckInternetEvery5s();

    engine::RoutineHandle internetCheck_;
};
