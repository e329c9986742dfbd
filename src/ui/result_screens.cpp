/*
 * Shows the screens that follow a round and reports the player's choices through signals. The
 * level fills in the labels, shows a panel and waits; a tap or the end of a tween sequence then
 * raises the signal that lets it go on. Signals that are used again are reset before their panel
 * shows, and a panel that closes on a tap is hidden before its signal is raised. Tween and tap
 * callbacks hold a Ref to the component and test it, since they may run after it has gone.
 */
#include "ui/result_screens.h"

#include <utility>

#include "ads_game/my_ad_controller.h"
#include "ads_game/native_ads.h"
#include "engine/core/str.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"
#include "records/catalogue.h"
#include "records/game_events.h"
#include "ui/layout_nodes.h"
#include "ui/like_counter.h"
#include "ui/sound_manager.h"

using engine::GameObject;
using engine::Image;
using engine::Text;
using ui_nodes::FillTo;
using ui_nodes::Hide;
using ui_nodes::Node;
using ui_nodes::NodeComponent;
using ui_nodes::OnTap;
using ui_nodes::SetActive;
using ui_nodes::Show;
namespace tween = engine::tween;

namespace {

// The bonus buttons' reward kinds.
constexpr int kDoubleRubies = 0;
// The value is also the suffix of the button's node name and its index in bonusBtn, so the three
// must change together.
constexpr int kDoubleStars = 1;
// The plain collect button grows in late, so that the bonus is seen first.
constexpr float kCollectDelay = 2.5f;
// Counted from the end of the delay, so the button is at full size 3 s after the win screen shows.
constexpr float kCollectGrowSeconds = 0.5f;
// The bottom-centre banner position of the ad controller.
constexpr int kBannerBottomCentre = 7;
// The topic card opens one step (20 percent) back and fills to the new value.
constexpr int kTopicStepPercent = 20;
// The map bar waits off the right edge of the canvas (where the layout puts it) and slides in
// to the centre.
constexpr float kNextMapShownX = 0;

}  // namespace

// [SECTION] Binding

void ResultScreens::BindLayout(GameObject& root) {
    engine::Ref<ResultScreens> self(this);
    uiWin = Node(root, "Win");
    // The order follows the reward kinds. A missing node still takes its place as an empty Ref, so
    // the other index holds.
    bonusBtn = {Node(root, "Win/BonusButton_0"), Node(root, "Win/BonusButton_1")};
    noThanksBtn = Node(root, "Win/CollectButton");
    winTitleTmp = NodeComponent<Text>(root, "Win/Title");
    winStarTmp = NodeComponent<Text>(root, "Win/Stars/Text");
    winRubyRewardTmp = NodeComponent<Text>(root, "Win/Rubies/Text");
    uiLose = Node(root, "Lose");
    loseTitleTmp = NodeComponent<Text>(root, "Lose/Title");
    loseStarTmp = NodeComponent<Text>(root, "Lose/Stars/Text");
    loseRubyRewardTmp = NodeComponent<Text>(root, "Lose/Rubies/Text");

    uiNextTopic = Node(root, "NextTopic");
    topicNameTmp = NodeComponent<Text>(root, "NextTopic/Name");
    topicProgressTmp = NodeComponent<Text>(root, "NextTopic/Progress/Text");
    topicProgressFill = NodeComponent<Image>(root, "NextTopic/Progress/Fill");
    topicProgressBgImg = Node(root, "NextTopic/Bg");
    nextTopicImg = NodeComponent<Image>(root, "NextTopic/NextImage");

    uiNextMap = Node(root, "NextMap");
    fillNextMap = NodeComponent<Image>(root, "NextMap/Fill");
    cityImg = NodeComponent<Image>(root, "NextMap/City");
    nextMapTmp = NodeComponent<Text>(root, "NextMap/Label");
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
    const std::pair<const char*, NextScene> sceneButtons[] = {
        {"NextTopic/HomeButton", NextScene::Home},
        {"NextTopic/CustomizeButton", NextScene::Customize},
        {"NextTopic/QueenButton", NextScene::QueenEvent}};
    for (const auto& [path, next] : sceneButtons) {
        // The scene is copied into the lambda, as the array and its loop variables are gone by the
        // time of a tap.
        OnTap(root, path, [self, scene = next] {
            if (self) self->nextScene.Raise(scene);
        });
    }
    OnTap(root, "NewMapPopup/CloseButton", [self] {
        if (self) self->OnCLickTurnNextMapPopupOff();
    });
}

// [SECTION] Win and lose screens

void ResultScreens::ThrowUIWinData(int star, int ruby) {
    if (winStarTmp) winStarTmp->text = engine::Str(star);
    if (winRubyRewardTmp) winRubyRewardTmp->text = engine::Str("+", ruby);
}

void ResultScreens::ThrowUILoseData(int star, int ruby) {
    if (loseStarTmp) loseStarTmp->text = engine::Str(star);
    if (loseRubyRewardTmp) loseRubyRewardTmp->text = engine::Str("+", ruby);
}

void ResultScreens::ThrowUIPlace(int playerRank) {
    // Both titles are written, so the caller need not know which screen will show.
    const std::string place = PlaceName(playerRank) + " place";
    if (winTitleTmp) winTitleTmp->text = place + " — you win!";
    if (loseTitleTmp) loseTitleTmp->text = place + " — so close!";
}

void ResultScreens::ShowUIWin() {
    // Clears the choice of an earlier win, which could otherwise answer the new wait before the
    // player taps.
    winChoice.Reset();
    Show(uiWin.get());
    if (!noThanksBtn) return;
    engine::Transform& collect = noThanksBtn->transform();
    // A grow left over from an earlier showing would bring the button up before its delay is over.
    tween::KillAll(noThanksBtn.get());
    collect.localScale = engine::Vec3::Zero();
    tween::Scale(collect, 1, kCollectGrowSeconds).SetDelay(kCollectDelay);
}

void ResultScreens::ShowBtnBonus(int index) {
    // The list is empty until BindLayout and holds two entries after it, so an index of -1 or 2 is
    // ignored.
    if (index >= 0 && index < static_cast<int>(bonusBtn.size()))
        SetActive(bonusBtn[size_t(index)], true);
}

void ResultScreens::HideUIWin() {
    Hide(uiWin.get());
    if (likes) {
        // The two calls overlap without conflict: the slide moves x and is over at 0.5 s, and the
        // shrink changes the scale from 1 s to 1.5 s.
        likes->ShowLike();
        likes->LikeMoving();
    }
}

void ResultScreens::ShowUILost() {
    Show(uiLose.get());
}

void ResultScreens::OnClickGoToStep4Ads(int whatIsReward) {
    // Any value other than 1 counts as double rubies.
    const WinChoice bonus =
        whatIsReward == kDoubleStars ? WinChoice::DoubleStars : WinChoice::DoubleRubies;
    engine::Ref<ResultScreens> self(this);
    // Both bonuses share one ad placement, so the choice travels in the callback, not in the
    // placement.
    ads->ShowRewarded(AdPlacement::ClaimDoubleRuby, [self, bonus] {
        if (self) self->winChoice.Raise(bonus);
    });
}

void ResultScreens::OnClickGoToStep4() {
    winChoice.Raise(WinChoice::Collect);
}

void ResultScreens::OnClickReplay() {
    // Raise resumes the waiting routine at once, so the panel must be away before it.
    Hide(uiLose.get());
    replayTapped.Raise();
}

// [SECTION] Topic and map progress

void ResultScreens::ShowUINextTopicProgress(int currentProgress, const std::string& topicHideImg,
                                            const std::string& topicName) {
    // Set now, before the card appears, so that it opens on the old value: 60 starts at (60 - 20)
    // / 100 = 0.4. The cast comes before the division, which would give 0 in whole numbers.
    if (topicProgressFill)
        topicProgressFill->SetFillAmount(static_cast<float>(currentProgress - kTopicStepPercent) /
                                         100);
    if (topicProgressTmp)
        topicProgressTmp->text = engine::Str(currentProgress - kTopicStepPercent, "%");
    if (!uiNextTopic) return;
    engine::Ref<ResultScreens> self(this);
    auto sequence = tween::NewSequence();
    sequence.AppendInterval(1).AppendCallback([self] {
        if (!self) return;
        Show(self->uiNextTopic.get());
        MyAdController& ads = MyAdController::Instance();
        ads.ToggleBanner(true);
        ads.UpdateBannerPosition(kBannerBottomCentre);
    });
    // Holds the old value in view for a moment before the fill moves.
    sequence.AppendInterval(0.5f);
    if (topicProgressFill)
        sequence.Append(
            FillTo(topicProgressFill, static_cast<float>(currentProgress) / 100, 0.75f));
    // Runs about 2.25 s after the call (1 + 0.5 + 0.75), so the strings are captured as copies;
    // the caller's may be gone. The label changes in one jump here, once the fill has ended.
    sequence
        .AppendCallback([self, currentProgress, topicName, topicHideImg] {
            if (!self) return;
            if (self->topicProgressTmp)
                self->topicProgressTmp->text = engine::Str(currentProgress, "%");
            // Only exactly 100 opens the next topic; at 80 the card just stays at its new value.
            if (currentProgress == 100) self->ShowUiOpenNextTopic(topicName, topicHideImg);
        })
        .SetTarget(uiNextTopic.get());
}

void ResultScreens::ShowUiOpenNextTopic(const std::string& topicName,
                                        const std::string& topicShowImg) {
    if (topicNameTmp) topicNameTmp->text = topicName;
    // An empty address keeps the picture already there.
    if (nextTopicImg && !topicShowImg.empty()) nextTopicImg->sprite = topicShowImg;
    SoundManager::PlayOneShot(ClipName::UnlockNewConcept);
    auto sequence = tween::NewSequence();
    // Appended steps run one after another: the progress background shrinks away first, and only
    // then does the new picture swell to 1.1 and settle at 1.
    if (topicProgressBgImg) sequence.Append(tween::Scale(topicProgressBgImg->transform(), 0, 0.5f));
    if (nextTopicImg) {
        engine::Transform& picture = nextTopicImg->transform();
        sequence.Append(tween::Scale(picture, 1.1f, 0.5f)).Append(tween::Scale(picture, 1, 0.15f));
    }
    sequence.SetTarget(uiNextTopic.get());
}

std::shared_ptr<engine::Signal<>> ResultScreens::ShowNextMapProgress(
    float fillValue, const std::string& cityImgAddress) {
    if (cityImg && !cityImgAddress.empty()) cityImg->sprite = cityImgAddress;
    // Without the bar the level still goes on.
    if (!uiNextMap) return engine::RaisedSignal();
    if (NativeTraveling* native = NativeTraveling::Instance()) native->TurnOffNative();
    Show(uiNextMap.get());
    auto sequence = tween::NewSequence();
    // With a fill picture the whole run takes 0.5 + 0.15 + 1.5 + 1 = 3.15 s, and without one 1.65
    // s. The last second leaves the filled bar in view before the level goes on.
    sequence.Append(tween::LocalMoveX(uiNextMap->transform(), kNextMapShownX, 0.5f))
        .AppendInterval(0.15f);
    if (fillNextMap) sequence.Append(FillTo(fillNextMap, fillValue, 1.5f));
    sequence.AppendInterval(1).SetTarget(uiNextMap.get());
    // The signal is shared with the caller, who can wait on it after this local sequence handle is
    // gone.
    return sequence.Completion();
}

void ResultScreens::ShowNextMapLikes(int likes, int target) {
    if (!nextMapTmp) return;
    // The caller passes a target of 0 when no city is left to open, which drops the "likes /
    // target" form.
    nextMapTmp->text = target > 0 ? engine::Str("NEXT CITY: ", likes, " / ", target, " LIKES")
                                  : engine::Str("ALL CITIES OPEN: ", likes, " LIKES");
}

void ResultScreens::ShowNextMapTarget(int target, const std::string& cityImgAddress) {
    if (cityImg && !cityImgAddress.empty()) cityImg->sprite = cityImgAddress;
    // The bar's fill has ended by now: the results show this only after it.
    if (fillNextMap) fillNextMap->SetFillAmount(0);
    if (nextMapTmp) nextMapTmp->text = engine::Str("NEXT CITY: ", target, " LIKES");
}

void ResultScreens::ShowNextMapPopup(const std::string& cityImgAddress,
                                     const std::string& cityName) {
    if (popCityImg && !cityImgAddress.empty()) popCityImg->sprite = cityImgAddress;
    if (popCityTmp) popCityTmp->text = "unlock " + cityName;
    // Reset before the popup shows, so that a close from an earlier popup does not count for this
    // one.
    newMapPopupClosed.Reset();
    Show(uiClaimNewMap.get());
}

void ResultScreens::OnCLickTurnNextMapPopupOff() {
    // Hidden first, as in OnClickReplay: whatever waits on the signal goes on inside Raise.
    Hide(uiClaimNewMap.get());
    newMapPopupClosed.Raise();
}
