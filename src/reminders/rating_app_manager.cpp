/*
 * Takes the rating pop-up from the due event to a review request or a thank-you panel.
 * AddRatingPrompt builds the layout, then a manager on a separate object, binds the two and
 * registers the manager with the home screen, whose GetData call supplies the profile and flow
 * that the button handlers save through. A tap on a star then branches: the fifth marks the
 * profile and starts two timed routines, a lower one leads to a submit button. Until GetData has
 * run, taps still change the display but store nothing.
 */
#include "reminders/rating_app_manager.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/str.h"
#include "engine/ui/ui.h"
#include "flow/scene_flow.h"
#include "records/user_data.h"
#include "sdk/review/in_app_review.h"
#include "ui/button_sound.h"
#include "ui/home_screen.h"
#include "ui/layout_nodes.h"

using engine::GameObject;
using ui_nodes::Node;
using ui_nodes::OnTap;
using ui_nodes::SetActive;

// [SECTION] Binding

void RatingAppManager::BindLayout(GameObject& root) {
    popup = &root;
    top = Node(root, "Panel/Top");
    bgVoting = Node(root, "Panel/Voting");
    tmpRateNow = Node(root, "Panel/Voting/RateNow");
    bgHighRate = Node(root, "Panel/HighRate");
    block = Node(root, "Panel/HighRate/Block");
    tmpThanks = Node(root, "Panel/Thanks");
    // The layout and the manager are separate objects, so each handler tests this reference before
    // calling into the manager.
    engine::Ref<RatingAppManager> self(this);
    for (int k = 0; k < 5; ++k) {
        const std::string star = engine::Str("Star_", k);
        starOns[size_t(k)] = Node(root, engine::Str("Panel/Voting/Stars/", star, "/On"));
        starOns2[size_t(k)] = Node(root, engine::Str("Panel/HighRate/Stars/", star, "/On"));
        OnTap(root, engine::Str("Panel/Voting/Stars/", star), [self, k] {
            if (self) self->OnBtnClickStar(k);
        });
    }
    OnTap(root, "Panel/HighRate/SubmitButton", [self] {
        if (self) self->OnClickSubmit();
    });
    OnTap(root, "Panel/CloseButton", [self] {
        if (self) self->OnClickClose();
    });
}

void RatingAppManager::Awake() {
    onDue_ = game_events::Subscribe<RatingPromptDue>([this](const RatingPromptDue& due) {
        engine::Log("RatingAppManager: the rating prompt opens at play ", due.playTime);
        OnOpen();
    });
}

void RatingAppManager::GetData(UserData& profile, GameFlow& flow) {
    userData_ = &profile;
    gameFlow_ = &flow;
}

// [SECTION] Operations

void RatingAppManager::OnOpen() {
    if (popup) ui_nodes::Show(popup.get());
}

void RatingAppManager::OnClose() {
    if (popup) ui_nodes::Hide(popup.get());
}

void RatingAppManager::OnBtnClickStar(int k) {
    for (int i = 0; i < 5; ++i) {
        SetActive(starOns[size_t(i)], i <= k);
        SetActive(starOns2[size_t(i)], true);
    }
    // Stars count from 0, so k = 4 is the fifth; k = 2 lights stars 0 to 2 and shows the follow-up
    // panel. The profile is saved before the review request starts, so a failed request still
    // leaves the player marked as rated.
    if (k == 4) {
        if (userData_) userData_->isRated = true;
        Save();
        StartRoutine(RequestReview());
        StartRoutine(HideLater());
    } else {
        SetActive(bgHighRate, true);
        SetActive(bgVoting, false);
    }
    // Set for any star and never saved, unlike the profile's flag of the same name, which a low
    // rating sets only on submit.
    isRated = true;
}

void RatingAppManager::OnClickSubmit() {
    if (userData_) userData_->isRated = true;
    Save();
    for (auto* node : {&tmpRateNow, &bgHighRate, &bgVoting, &block, &top})
        SetActive(*node, false);
    SetActive(tmpThanks, true);
}

// Also the way out of the thanks panel, so ignoreFirstTime can be set on a profile that is already
// rated.
void RatingAppManager::OnClickClose() {
    if (userData_) userData_->ignoreFirstTime = true;
    Save();
    OnClose();
}

void RatingAppManager::Save() {
    if (gameFlow_) gameFlow_->SaveUserData();
}

// [SECTION] Review

engine::Routine RatingAppManager::HideLater() {
    co_await engine::Wait(kHideDelaySeconds);
    OnClose();
}

engine::Routine RatingAppManager::RequestReview() {
    co_await engine::Wait(kReviewDelaySeconds);
    engine::Log("ie_RequestReview 1");
    std::shared_ptr<sdk::ReviewOperation> request = sdk::InAppReview::RequestReviewFlow();
    // The lambda holds its own shared pointer, which keeps the operation alive while the routine
    // is suspended.
    engine::WaitUntil requested([request] { return request->done; });
    co_await requested;
    engine::Log("ie_RequestReview 2");
    // request->info is passed on only after a request without error; otherwise the routine ends
    // here and no review is launched.
    if (request->error != sdk::ReviewErrorCode::NoError) {
        engine::Log(sdk::ReviewErrorName(request->error));
        co_return;
    }
    engine::Log("ie_RequestReview 3");
    std::shared_ptr<sdk::ReviewOperation> launch =
        sdk::InAppReview::LaunchReviewFlow(request->info);
    engine::WaitUntil launched([launch] { return launch->done; });
    co_await launched;
    engine::Log("ie_RequestReview 4");
    if (launch->error != sdk::ReviewErrorCode::NoError)
        engine::Log(sdk::ReviewErrorName(launch->error));
}

// [SECTION] Scene

RatingAppManager* AddRatingPrompt(HomeScreen& home, int sortOrder) {
    GameObject* canvas = GameObject::Create("RatingCanvas");
    canvas->AddComponent<engine::Canvas>()->sortOrder = sortOrder;
    GameObject* layout = engine::LoadLayout(RatingAppManager::kLayout, &canvas->transform());
    if (!layout) return nullptr;
    AddButtonSounds(*layout);
    auto* manager = GameObject::Create("RatingAppManager")->AddComponent<RatingAppManager>();
    manager->BindLayout(*layout);
    home.AddEntry(*manager);
    return manager;
}
