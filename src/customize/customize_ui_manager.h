// The wardrobe's screen: CustomizeUiManager (the tab rows, the ruby counter, the draw button,
// the two pop-ups for a missing rewarded ad), CustomizeFakeLoading (the cover shown while the
// lists are built) and AnimManager (a developer aid, off unless the command line turns it on).
// Cards are customize_cards.h; the rules behind every tap are CustomizeManager's.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "records/catalogue.h"
#include "zelk/services/notification_center.h"

namespace engine {
class AnimationClip;
class Animator;
class AudioListener;
class Image;
class Text;
}  // namespace engine

class CustomizeManager;
class GameAds;
class RetryInternet;

// The balance in short form, truncated toward zero: below 10000 the whole rubies (9999.9 is
// "9999"), then whole thousands "K" (12345 is "12K"), millions "M", billions "B".
std::string ShortRuby(double ruby);

class CustomizeUiManager : public engine::Component, public zelk::NotificationObserver {
  public:
    static constexpr int kMainTabs = 4;  // models, effects, walks, wins
    static constexpr int kSubTabs = 3;   // models: free, draw, video; effects: body, blink, foot

    // [SECTION] Bound by the scene builder

    engine::Ref<CustomizeManager> customizeManager;
    std::array<engine::Ref<engine::GameObject>, kMainTabs> tabs, btns;
    std::array<engine::Ref<engine::GameObject>, kSubTabs> modelTabs, btnOn;
    std::array<engine::Ref<engine::GameObject>, kSubTabs> effectTabs, effectBtnOn;
    engine::Ref<engine::Text> rubyTmp;
    engine::Ref<engine::GameObject> randomBuyBtn;  // hidden until ShowRandomUI
    engine::Ref<engine::Text> randomBuyTmp;
    // The draw's odds beside the button: how many models it can still give.
    engine::Ref<engine::Text> randomOddsTmp;
    // The panel beside the figure that shows the draw as it runs and its prize: a "Title", a
    // "Picture" and a "Name".
    engine::Ref<engine::GameObject> drawReveal;
    engine::Ref<RetryInternet> lostInternet;
    engine::Ref<engine::GameObject> noVideo;
    // The retry's ads; tests give a fake.
    GameAds* ads = nullptr;

    // [SECTION] Tabs

    // Every tab row back to its first tab.
    void StartRender();
    void OnClickChangeTab(int index);
    void OnClickChangeModelTab(int index);
    void OnClickChangeEffectTab(int index);
    // Replays the current walk (Walk) or win (Win) animation.
    void OnClickTabPlayAnim(AnimType type);
    int currentTab() const { return currentTab_; }

    // [SECTION] Balance and draw

    void RenderRuby(double ruby);
    // Shows the draw button with `price` as a plain integer.
    void ShowRandomUI(int price);
    // The odds line: `models` left, each equally likely; 0 hides the button and says so.
    void RenderRandomPool(int models);
    void OnClickBuyRandomModel();
    void OnClickBackToHome();
    // While a draw runs, the panel beside the figure shows the model each highlight step lands
    // on ("DRAWING..."); the prize then pops up in it ("NEW LOOK!") for kRevealSeconds.
    void ShowDrawStep(const ModelData& model);
    void ShowDrawReveal(const ModelData& model);
    static constexpr float kRevealSeconds = 2.5f;

    // [SECTION] Pop-ups

    void ShowPopupLostInternet(bool show);
    void ShowPopupNoVideo(bool show);
    // No rewarded ad was ready: "no video" when connected; otherwise the retry pop-up, whose
    // retry asks again under "No internet connection recall" with the refused request's reward.
    void OnRewardedAdNotAvailable(const zelk::Notification& notification);
    bool HandleNotification(std::string_view handlerName,
                            const zelk::Notification& notification) override;

    // Listens to the ads manager while enabled.
    void OnEnable() override;
    void OnDisable() override;

  private:
    void FillDrawPanel(const char* title, const ModelData& model);
    engine::Routine HideDrawReveal(int reveal);
    int currentTab_ = 0;
    int reveals_ = 0;  // the latest reveal hides its panel; an earlier one's timer does not
};

// The loading cover: its bar fills to 1 over 3 s; it hides after at least 2 s and once the lists
// are built, then turns the scene's listener on and tells onFakeLoadingDone's subscribers.
class CustomizeFakeLoading : public engine::Component {
  public:
    static constexpr float kFillSeconds = 3;
    static constexpr float kLeastSeconds = 2;

    engine::Ref<engine::GameObject> fakeLoadingCanvas;
    engine::Ref<engine::Image> fakeFill;
    engine::Ref<engine::AudioListener> mainAudioListener;
    engine::Ref<CustomizeManager> customizeManager;

    // Raised when a cover hides (the game manager shows the banner).
    static inline engine::Event<> onFakeLoadingDone;

    void Start() override;
    bool done() const { return done_; }

  private:
    engine::Routine WaitLoading();
    bool done_ = false;
};

// Developer aid: while on, the key L swaps the figure's first walk clip for `clip` through an
// override controller (the clips are named as their states). The scene adds it only when the
// command line asks for it.
class AnimManager : public engine::Component {
  public:
    static constexpr const char* kCommandLineFlag = "--anim-override";
    static constexpr const char* kWalkClip = "CatWalk 0";
    // Set by the app from its command line before the scene is built.
    static inline bool enabled = false;

    engine::Ref<engine::Animator> anim;
    std::shared_ptr<const engine::AnimationClip> clip;

    void Update() override;
};
