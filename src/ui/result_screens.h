// ResultScreens: the screens after the rating show (the Win, Lose, NextMap, NewMapPopup and
// NextTopic subtrees of content/Layouts/GamePlay.json): the win screen with its bonus ads and
// its late plain collect, the lose screen's replay, the map progress bar with the new-map
// popup, and the topic progress card. The panels wait inactive in the layout; a panel shows by
// coming on at scale 1 and goes by snapping to scale 0 and switching off. The level's results
// routine leads them on and awaits their steps: each step is a signal (engine::Signal) that the
// player's tap, or the end of a screen's animation, raises; the raise resumes the routine at
// once, so it goes on in the same moment of the frame as the tap.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ads_game/game_ads.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

class LikeCounter;
namespace engine {
class Image;
class Text;
}  // namespace engine

class ResultScreens : public engine::Component {
  public:
    // What the player took on the win screen: the plain collect, or a bonus whose rewarded ad
    // was watched to its end (double rubies, or the stars once more and the rubies).
    enum class WinChoice : int { Collect, DoubleRubies, DoubleStars };
    // The topic card's scene buttons.
    enum class NextScene : int { Home, Customize, QueenEvent };

    // Binds the fields to the nodes of its subtrees of the game-play layout `root` and hooks
    // their buttons. A node the layout lacks leaves its field empty.
    void BindLayout(engine::GameObject& root);

    // [SECTION] The steps the level awaits

    // Raised by the win screen's taps; ShowUIWin resets it. A bonus whose ad does not show, or
    // is closed early, leaves the screen and the signal as they were.
    engine::Signal<WinChoice> winChoice;
    // Raised by the lose screen's replay, once the screen has gone.
    engine::Signal<> replayTapped;
    // Raised as the new-map popup closes.
    engine::Signal<> newMapPopupClosed;
    // Raised by a scene button of the topic card.
    engine::Signal<NextScene> nextScene;

    // [SECTION] Win and lose screens

    // The labels of the win and lose screens: the stars, and "+" and the rubies.
    void ThrowUIWinData(int star, int ruby);
    void ThrowUILoseData(int star, int ruby);
    // The titles say the player's place (0 first to 3 fourth) and what it means: the first two
    // win ("2nd place — you win!"), the others do not ("3rd place — so close!").
    void ThrowUIPlace(int playerRank);
    // The win screen at once; its plain collect button grows in after 2.5 s.
    void ShowUIWin();
    void ShowBtnBonus(int index);
    // The win screen goes; the like counter comes back and slides in.
    void HideUIWin();
    void ShowUILost();
    // The bonus button `whatIsReward` (0 double rubies, 1 double stars): a rewarded ad "GamePlay
    // Claim x2 Ruby"; once watched, winChoice is raised with the bonus.
    void OnClickGoToStep4Ads(int whatIsReward);
    // The plain collect: winChoice is raised with Collect.
    void OnClickGoToStep4();
    // The lose screen's replay: the screen goes and replayTapped is raised.
    void OnClickReplay();

    // [SECTION] Topic and map progress

    // The topic progress card opening at `currentProgress` - 20 percent and filling to
    // `currentProgress`; at 100 it reveals the next topic.
    void ShowUINextTopicProgress(int currentProgress, const std::string& topicHideImg,
                                 const std::string& topicName);
    void ShowUiOpenNextTopic(const std::string& topicName, const std::string& topicShowImg);
    // The map progress bar slides in and fills to `fillValue`; the signal is raised a moment
    // after it has filled (at once when the layout has no bar).
    std::shared_ptr<engine::Signal<>> ShowNextMapProgress(float fillValue,
                                                          const std::string& cityImgAddress);
    // The bar's words: "NEXT CITY: {likes} / {target} LIKES", or, with `target` 0 (every city
    // open), "ALL CITIES OPEN: {likes} LIKES".
    void ShowNextMapLikes(int likes, int target);
    // A city was just unlocked: the bar starts over, empty, towards the next one, whose picture
    // it shows (kept when `cityImgAddress` is empty), and says "NEXT CITY: {target} LIKES".
    void ShowNextMapTarget(int target, const std::string& cityImgAddress);
    // "unlock " and the map's name; newMapPopupClosed is reset and raised as it closes.
    void ShowNextMapPopup(const std::string& cityImgAddress, const std::string& cityName);
    void OnCLickTurnNextMapPopupOff();

    // [SECTION] Fields (bound by the scene, BindLayout)

    engine::Ref<engine::GameObject> uiWin;
    std::vector<engine::Ref<engine::GameObject>> bonusBtn;  // by reward kind: 0 rubies, 1 stars
    engine::Ref<engine::GameObject> noThanksBtn;            // the plain collect, shown late
    engine::Ref<engine::Text> winTitleTmp, winStarTmp, winRubyRewardTmp;
    engine::Ref<engine::GameObject> uiLose;
    engine::Ref<engine::Text> loseTitleTmp, loseStarTmp, loseRubyRewardTmp;
    engine::Ref<engine::GameObject> uiNextTopic;
    engine::Ref<engine::Text> topicNameTmp, topicProgressTmp;
    engine::Ref<engine::GameObject> topicProgressBgImg;
    engine::Ref<engine::Image> topicProgressFill, nextTopicImg;
    engine::Ref<engine::GameObject> uiNextMap;
    engine::Ref<engine::Image> fillNextMap, cityImg;
    engine::Ref<engine::Text> nextMapTmp;
    engine::Ref<engine::GameObject> uiClaimNewMap;
    engine::Ref<engine::Image> popCityImg;
    engine::Ref<engine::Text> popCityTmp;
    // The like counter the win screen brings back.
    engine::Ref<LikeCounter> likes;
    // The bonus buttons' ads; tests give a fake.
    GameAds* ads = &GameAds::Default();
};
