/*
 * Drives what the wardrobe's screen shows and passes the player's taps on to CustomizeManager,
 * which decides what they do. Refused rewarded ads arrive from the ads manager's notification
 * centre through HandleNotification, and end in one of two pop-ups. The draw panel is shared by
 * the running steps and the final prize, with a counter that tells old hide timers from the
 * current one. The loading cover works by itself: it waits for the controller's loadMapDone, then
 * reveals the scene. References are tested before use, so a screen with parts missing still works
 * in part.
 */
#include "customize/customize_ui_manager.h"

#include <any>
#include <cmath>
#include <utility>

#include "ads_game/game_ads.h"
#include "customize/customize_manager.h"
#include "engine/anim/anim.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/str.h"
#include "engine/input/input.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"
#include "shell/internet_connection_check.h"
#include "zelk/ads/ads_manager.h"

namespace {

// Shows entry `index` of `pages` and `buttons`, hides the rest.
template <size_t N>
void ShowOnly(const std::array<engine::Ref<engine::GameObject>, N>& pages,
              const std::array<engine::Ref<engine::GameObject>, N>& buttons, int index) {
    // Everything goes off before one entry comes on, so an index outside the row leaves it blank,
    // and choosing the tab already open switches it off and on again.
    for (size_t k = 0; k < N; ++k) {
        if (pages[k]) pages[k]->SetActive(false);
        if (buttons[k]) buttons[k]->SetActive(false);
    }
    if (index < 0 || size_t(index) >= N) return;
    if (pages[size_t(index)]) pages[size_t(index)]->SetActive(true);
    if (buttons[size_t(index)]) buttons[size_t(index)]->SetActive(true);
}

}  // namespace

// Truncating means the counter does not show more than the player has: 999999 gives 999.999 and
// reads "999K", not "1M". The limits are tested from the largest down. Negative balances pass none
// of them and are written in full, so -12345 stays "-12345".
std::string ShortRuby(double ruby) {
    auto whole = [](double v) { return engine::Str(static_cast<long long>(std::trunc(v))); };
    if (ruby >= 1e9) return whole(ruby / 1e9) + "B";
    if (ruby >= 1e6) return whole(ruby / 1e6) + "M";
    if (ruby >= 1e4) return whole(ruby / 1e3) + "K";
    return whole(ruby);
}

// [SECTION] Tabs

void CustomizeUiManager::StartRender() {
    // Sub-tabs are reset even when their main page is hidden, so that the page opens on its first
    // sub-tab later.
    OnClickChangeTab(0);
    OnClickChangeModelTab(0);
    OnClickChangeEffectTab(0);
}

void CustomizeUiManager::OnClickChangeTab(int index) {
    ShowOnly(tabs, btns, index);
    // Stored as given, even for an index outside the row, where ShowOnly shows no page.
    currentTab_ = index;
}

void CustomizeUiManager::OnClickChangeModelTab(int index) {
    ShowOnly(modelTabs, btnOn, index);
}

void CustomizeUiManager::OnClickChangeEffectTab(int index) {
    ShowOnly(effectTabs, effectBtnOn, index);
}

void CustomizeUiManager::OnClickTabPlayAnim(AnimType type) {
    if (!customizeManager) return;
    if (type == AnimType::Walk)
        customizeManager->PlayWalkAnim();
    else if (type == AnimType::Win)
        customizeManager->PlayWinAnim();
}

// [SECTION] Balance and draw

void CustomizeUiManager::RenderRuby(double ruby) {
    if (rubyTmp) rubyTmp->text = ShortRuby(ruby);
}

// Activates the button whatever the pool holds. When no model is left, RenderRandomPool has to run
// after this, or the button it hid comes back.
void CustomizeUiManager::ShowRandomUI(int price) {
    if (randomBuyBtn) randomBuyBtn->SetActive(true);
    if (randomBuyTmp) randomBuyTmp->text = engine::Str(price);
}

void CustomizeUiManager::RenderRandomPool(int models) {
    // Only hides: a pool that has models again does not bring the button back, which takes
    // ShowRandomUI.
    if (models <= 0 && randomBuyBtn) randomBuyBtn->SetActive(false);
    if (!randomOddsTmp) return;
    if (models <= 0)
        randomOddsTmp->text = "Every model is yours!";
    else if (models == 1)
        randomOddsTmp->text = "1 model left to win";
    else
        randomOddsTmp->text = engine::Str("1 of ", models, " models, each equally likely");
}

// Dereferences drawReveal unchecked, so callers test it first. Children missing from the panel are
// skipped one by one, and the panel is shown last, once its content is in place.
void CustomizeUiManager::FillDrawPanel(const char* title, const ModelData& model) {
    engine::Transform& panel = drawReveal->transform();
    auto label = [&panel](const char* path) -> engine::Text* {
        engine::Transform* t = panel.Find(path);
        return t ? t->gameObject().GetComponent<engine::Text>() : nullptr;
    };
    if (engine::Text* text = label("Title")) text->text = title;
    if (engine::Text* text = label("Name")) text->text = model.modelName;
    if (engine::Transform* picture = panel.Find("Picture"))
        if (auto* image = picture->gameObject().GetComponent<engine::Image>())
            image->sprite = model.modelUiImg;
    drawReveal->SetActive(true);
}

void CustomizeUiManager::ShowDrawStep(const ModelData& model) {
    if (!drawReveal) return;
    FillDrawPanel("DRAWING...", model);
    // A hop at each step, like a wheel passing its pegs; no timer hides it while the draw runs.
    ++reveals_;
    engine::Transform& panel = drawReveal->transform();
    // The scale is set back by hand so that each step has a distance to grow, even if the previous
    // hop has already ended at 1.
    panel.localScale = engine::Vec3::One() * 0.92f;
    engine::tween::Scale(panel, 1.0f, 0.08f);
}

void CustomizeUiManager::ShowDrawReveal(const ModelData& model) {
    if (!drawReveal) return;
    FillDrawPanel("NEW LOOK!", model);
    engine::Transform& panel = drawReveal->transform();
    panel.localScale = engine::Vec3::One() * 0.6f;
    // OutBack runs a little past full size and then settles, which sets the prize apart from the
    // plain hops of the steps.
    engine::tween::Scale(panel, 1.0f, 0.35f).SetEase(engine::Ease::OutBack);
    // The counter is raised first and its new value goes to the timer. If this reveal is number 5
    // and another draw step makes it 6 within the 2.5 seconds, the timer finds 5 against 6 and
    // leaves the panel up.
    StartRoutine(HideDrawReveal(++reveals_));
}

engine::Routine CustomizeUiManager::HideDrawReveal(int reveal) {
    co_await engine::Wait(kRevealSeconds);
    if (reveal == reveals_ && drawReveal) drawReveal->SetActive(false);
}

void CustomizeUiManager::OnClickBuyRandomModel() {
    if (customizeManager) customizeManager->RandomBuyModel();
}

void CustomizeUiManager::OnClickBackToHome() {
    if (customizeManager) customizeManager->BackToHomeScene();
}

// [SECTION] Pop-ups

void CustomizeUiManager::ShowPopupLostInternet(bool show) {
    if (lostInternet) lostInternet->gameObject().SetActive(show);
}

void CustomizeUiManager::ShowPopupNoVideo(bool show) {
    if (noVideo) noVideo->SetActive(show);
}

void CustomizeUiManager::OnRewardedAdNotAvailable(const zelk::Notification& notification) {
    // A missing checker counts as no connection, so that case leads to the retry pop-up as well.
    InternetConnectionCheck* check = InternetConnectionCheck::FindInstance();
    if (check && check->hasConnection) {
        ShowPopupNoVideo(true);
        return;
    }
    if (!lostInternet) return;
    std::function<void()> success;
    // The pointer form of any_cast gives null instead of throwing when the data is something else.
    // `success` then stays empty, and the retry still asks for an ad, with no reward attached. It
    // is copied because the retry runs after this notification has been handled.
    if (const auto* action = std::any_cast<std::function<void()>>(&notification.data))
        success = *action;
    engine::Ref<CustomizeUiManager> self(this);
    lostInternet->SetRetryAction([self, success] {
        // The pop-up goes while the ad is asked for; a second refusal brings it back.
        if (self) self->ShowPopupLostInternet(false);
        // Chosen at the moment of the retry, so a UI that is gone or has no ads of its own falls
        // back to the default.
        GameAds* retryAds = self && self->ads ? self->ads : &GameAds::Default();
        retryAds->ShowRewarded(AdPlacement::NoInternetRecall, success);
    });
    ShowPopupLostInternet(true);
}

bool CustomizeUiManager::HandleNotification(std::string_view handlerName,
                                            const zelk::Notification& notification) {
    // A further notification needs a row here and also its own AddObserver and RemoveObserver
    // calls below.
    static constexpr zelk::NotificationHandler<CustomizeUiManager> kHandlers[] = {
        {zelk::AdsManager::kOnRewardedAdNotAvailable,
         &CustomizeUiManager::OnRewardedAdNotAvailable}};
    return zelk::CallNotificationHandler(*this, kHandlers, handlerName, notification);
}

// The centre is given a bare `this`, so each subscription made here must be undone in OnDisable.
void CustomizeUiManager::OnEnable() {
    zelk::AdsManager::NotificationCenter().AddObserver(this,
                                                       zelk::AdsManager::kOnRewardedAdNotAvailable);
}

void CustomizeUiManager::OnDisable() {
    // The ads manager outlives the scenes; at shutdown it may be gone first.
    if (zelk::AdsManager::HasInstance())
        zelk::AdsManager::NotificationCenter().RemoveObserver(
            this, zelk::AdsManager::kOnRewardedAdNotAvailable);
}

// [SECTION] CustomizeFakeLoading

void CustomizeFakeLoading::Start() {
    // The bar is decoration and decides nothing: the cover may hide after 2 seconds, before the
    // 3-second fill ends. The tween's callbacks therefore test the image on each use.
    if (fakeFill) {
        engine::Ref<engine::Image> target(fakeFill.get());
        engine::tween::To([target] { return target ? target->fillAmount() : 0.0f; },
                          [target](float v) {
                              if (target) target->SetFillAmount(v);
                          },
                          1.0f, kFillSeconds)
            .SetTarget(&fakeFill->gameObject());
    }
    StartRoutine(WaitLoading());
}

engine::Routine CustomizeFakeLoading::WaitLoading() {
    // The waits run one after the other, so the later condition decides: lists ready after 1
    // second hide the cover at 2, lists ready after 5 hide it at about 5. Without a
    // customizeManager the second wait does not end.
    co_await engine::Wait(kLeastSeconds);
    co_await engine::WaitUntil(
        [this] { return customizeManager && customizeManager->loadMapDone; });
    if (fakeLoadingCanvas) fakeLoadingCanvas->SetActive(false);
    if (mainAudioListener) mainAudioListener->SetEnabled(true);
    // Set before the event is raised, so that subscribers asking done() already get true.
    done_ = true;
    onFakeLoadingDone.Invoke();
}

// [SECTION] AnimManager

void AnimManager::Update() {
    if (!anim || !clip || !engine::Input::GetKeyDown(engine::KeyCode::L)) return;
    // controller() gives the base even while an override runs, so pressing the key again wraps the
    // original controller instead of stacking overrides.
    const std::shared_ptr<const engine::AnimatorController>& base = anim->controller();
    if (!base) return;
    auto wrapped = std::make_shared<engine::AnimatorOverrideController>(base);
    wrapped->SetClip(kWalkClip, clip);
    // Setting a controller starts the animator over, so the figure returns to its default states
    // and loses its parameter values with each press.
    anim->SetController(std::shared_ptr<const engine::AnimatorOverrideController>(wrapped));
    engine::Log("AnimManager: ", kWalkClip, " now plays ", clip->name);
}
