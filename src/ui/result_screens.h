// ResultScreens: the screens after the rating show (the Win, Lose, NextMap, NewMapPopup and
// NextTopic subtrees of content/Layouts/GamePlay.json): the win screen with its bonus ads and
// its late plain collect, the lose screen's replay, the map progress bar with the new-map
// popup, and the topic progress card. The panels wait inactive in the layout; a panel shows by
// coming on at scale 1 and goes by snapping to scale 0 and switching off. The level leads them
// on; their buttons reach it through GamePlayActions.
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "ui/game_play_actions.h"
#include "ui/rewarded_ad.h"

class LikeCounter;
namespace engine {
class Image;
class Text;
}  // namespace engine

class ResultScreens : public engine::Component {
  public:
    // Binds the fields to the nodes of its subtrees of the game-play layout `root` and hooks
    // their buttons. A node the layout lacks leaves its field empty.
    void BindLayout(engine::GameObject& root);
    // The buttons reach `level` from now on.
    void GetData(GamePlayActions& level);

    // [SECTION] Win and lose screens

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

    // [SECTION] Topic and map progress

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

    // [SECTION] Fields (bound by the scene, BindLayout)

    engine::Ref<engine::GameObject> uiWin;
    std::vector<engine::Ref<engine::GameObject>> bonusBtn;  // by reward kind: 0 rubies, 1 stars
    engine::Ref<engine::GameObject> noThanksBtn;            // the plain collect, shown late
    engine::Ref<engine::Text> winStarTmp, winRubyRewardTmp;
    engine::Ref<engine::GameObject> uiLose;
    engine::Ref<engine::Text> loseStarTmp, loseRubyRewardTmp;
    engine::Ref<engine::GameObject> uiNextTopic;
    engine::Ref<engine::Text> topicNameTmp, topicProgressTmp;
    engine::Ref<engine::GameObject> topicProgressBgImg;
    engine::Ref<engine::Image> topicProgressFill, nextTopicImg;
    engine::Ref<engine::GameObject> uiNextMap;
    engine::Ref<engine::Image> fillNextMap, cityImg;
    engine::Ref<engine::GameObject> uiClaimNewMap;
    engine::Ref<engine::Image> popCityImg;
    engine::Ref<engine::Text> popCityTmp;
    // The like counter the win screen brings back.
    engine::Ref<LikeCounter> likes;
    engine::Ref<GamePlayActions> gamePlayManager;
    // The bonus buttons' ads; the game's ad controller unless a test gives another.
    RewardedAdRequest showRewardedAd;
};
