// RatingAppManager: the five-star rating pop-up of the game-play scene's home screen
// ("Layouts/RatingPopup.json" on a canvas of its own, above the game's interface). Five stars
// start the review flow of the in-app review service (sdk/review); fewer show the follow-up
// panel, whose submit button marks the player as having rated and thanks them. The level
// decides when the pop-up is due and says so with a RatingPromptDue event; the pop-up opens
// when it hears one. It gets the profile and the flow as a home-screen entry without a button.
#pragma once

#include <array>
#include <memory>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "records/game_events.h"
#include "ui/home_entry.h"

class HomeScreen;

class RatingAppManager : public engine::Component, public HomeEntry {
  public:
    static constexpr const char* kLayout = "Layouts/RatingPopup.json";
    // The review routine's wait before asking, and the pop-up's after five stars.
    static constexpr float kReviewDelaySeconds = 1;
    static constexpr float kHideDelaySeconds = 1;

    // [SECTION] Binding (the scene)

    // Binds the fields to the nodes of the pop-up's layout `root` and hooks its buttons.
    void BindLayout(engine::GameObject& root);

    // [SECTION] Operations (the pop-up's buttons call them)

    void OnOpen();
    void OnClose();
    // A star tap, 0 to 4: lights stars 0 to k; five stars rate and start the review flow, fewer
    // show the follow-up panel.
    void OnBtnClickStar(int k);
    // The follow-up panel's submit: the player has rated; the thanks show until closed.
    void OnClickSubmit();
    // The close button: the player closed the prompt (it comes back on the interval rule).
    void OnClickClose();

    // [SECTION] Fields (bound by BindLayout)

    engine::Ref<engine::GameObject> popup;  // the layout's root
    std::array<engine::Ref<engine::GameObject>, 5> starOns;
    std::array<engine::Ref<engine::GameObject>, 5> starOns2;
    engine::Ref<engine::GameObject> bgVoting;
    engine::Ref<engine::GameObject> bgHighRate;
    engine::Ref<engine::GameObject> tmpRateNow;
    engine::Ref<engine::GameObject> block;
    engine::Ref<engine::GameObject> top;
    engine::Ref<engine::GameObject> tmpThanks;
    bool isRated = false;  // a star was chosen while this pop-up lives

    // [SECTION] HomeEntry

    engine::GameObject* EntryButton() const override { return nullptr; }
    bool IsAvailable(int, const zelk::GameSettings&) const override { return false; }
    void GetData(UserData& profile, GameFlow& flow) override;
    const std::shared_ptr<engine::LifeToken>& lifeToken() const override {
        return engine::Object::lifeToken();
    }

    void Awake() override;

  private:
    engine::Routine RequestReview();
    engine::Routine HideLater();
    void Save();

    UserData* userData_ = nullptr;
    engine::Ref<GameFlow> gameFlow_;
    game_events::Subscription onDue_;
};

// The pop-up on a canvas of its own at `sortOrder`, registered with `home`; null when its layout
// could not be built (logged).
RatingAppManager* AddRatingPrompt(HomeScreen& home, int sortOrder);
