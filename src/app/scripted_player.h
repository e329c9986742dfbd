// A player made of code: it drives the real game through the taps a person makes and nothing
// else. It finds the controls by their UI node paths, taps one only when a finger could (the
// control is on screen, drawn, interactable and not covered; engine::IsTappable), and looks at
// the game only as a player does, through what the screen shows. The screenshot of the
// game-play scene, the headless runs and the level benchmark all play through it.
//
//   app::ScriptedPlayer player([&session] { session.Step(); }, app::ScriptedPlayer::Goal::Rounds);
//   while (...) {
//       if (!player.Act()) session.Step();   // a tap runs its own frames
//   }
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <string_view>

#include "engine/core/object.h"

namespace app {

// The controls the scripted player taps, by node path below their layout's root.
inline constexpr const char* kConsentAgreePath = "ConsentPopup/Panel/BtnPrimary";
// The rating prompt's close button: the player puts the prompt off whenever it opens.
inline constexpr const char* kRatingClosePath = "RatingPopup/Panel/CloseButton";
inline constexpr const char* kStartButtonPath = "Home/StartButton";
inline constexpr const char* kStyleButtonPath = "Home/CustomizeButton";  // to the wardrobe
inline constexpr const char* kHomeRubyPath = "Ruby/Text";                // the wallet's counter
// The wardrobe's controls (content/Layouts/CustomizeScreen.json).
inline constexpr const char* kWardrobeRubyPath = "Header/Ruby/Text";
inline constexpr const char* kWardrobeHomePath = "Header/HomeButton";
inline constexpr const char* kWardrobeDrawTabPath = "Panel/Pages/ModelsPage/SubTabs/Draw";
inline constexpr const char* kWardrobeDrawPath =
    "Panel/Pages/ModelsPage/DrawPage/DrawBar/RandomBuyButton";
inline constexpr const char* kWardrobeDrawPricePath =
    "Panel/Pages/ModelsPage/DrawPage/DrawBar/RandomBuyButton/Price";
inline constexpr std::array<const char*, 4> kWardrobeTabPaths = {
    "Panel/TabBar/Models", "Panel/TabBar/Effects", "Panel/TabBar/Walks", "Panel/TabBar/Wins"};
// The lists of the tabs, in the order of kWardrobeTabPaths (the effects' first list: body).
inline constexpr std::array<const char*, 4> kWardrobeListPaths = {
    "Panel/Pages/ModelsPage/FreePage/List/Content", "Panel/Pages/EffectsPage/BodyPage/List/Content",
    "Panel/Pages/WalksPage/List/Content", "Panel/Pages/WinsPage/List/Content"};
// What may stand over the wardrobe: a full-screen ad and the two pop-ups of a missing one.
inline constexpr std::array<const char*, 3> kWardrobePopupPaths = {
    "AdOverlay/CloseButton", "NoVideo/Box/OkButton", "LostInternet/Box/CloseButton"};

// A balance as a counter shows it ("1234", "12K", "3M"), at its least; -1 when it is no number.
double ShownRubies(const std::string& text);
inline constexpr const char* kHomePath = "Home";
// The like bonus's pay button: the best player buys a level whenever the wallet allows.
inline constexpr const char* kLikeUpgradePath = "Home/Upgrades/Like/PayButton";
inline constexpr const char* kCardsPath = "Cards";  // the card panel; cards "Card_0".."Card_3"
inline constexpr const char* kRoundTimerFillPath = "Timer/Fill";
inline constexpr int kCardCount = 4;
// The win screen's x2 rubies offer, paid by a rewarded ad; a full-screen ad's countdown.
inline constexpr const char* kDoubleRubyPath = "Win/BonusButton_0";
inline constexpr const char* kAdCountdownPath = "AdOverlay/Card/Countdown";
// The buttons that take a finished level on, in the order the player looks for them: close an
// ad the game showed (a rewarded one once it paid), the no-video and no-connection popups,
// close the reward offer, collect the rubies, close the new-map popup, go on
// to the next level from the topic card, replay a lost level, and come home from the queen
// road (its congratulation or its home button, once the figure has stopped) or the
// customization screen.
inline constexpr std::array<const char*, 11> kResultButtonPaths = {
    "AdOverlay/CloseButton",    "NoVideo/OkButton",  "LostInternet/CloseButton",
    "RewardOffer/CloseButton",  "Win/CollectButton", "NewMapPopup/CloseButton",
    "NextTopic/HomeButton",     "Lose/ReplayButton", "CongratsButton",
    "NormalButtons/HomeButton", "HomeButton"};
// The ways to the queen road: the home screen's QUEEN button and the topic card's.
inline constexpr const char* kHomeQueenPath = "Home/QueenButton";
inline constexpr const char* kTopicQueenPath = "NextTopic/QueenButton";
// The best player visits the road once every this many levels, from the home screen and from
// the topic card in turn; the random player now and then, one home screen or topic card in
// twice this many. (A lost level's replay leads to the road by itself.)
inline constexpr int kQueenVisitEvery = 3;

// The home screen's reward features, as the player reaches them: each entry button with its
// badge, the panel it opens with its close button, and what the panel claims with. The daily
// calendar's cards are "Day_0".."Day_19" under its days; the achievements' cards are
// "Card_<topic>" under their list, each with a play-count and a collection gift.
struct RewardFeaturePaths {
    const char* entry;
    const char* badge;
    const char* panel;
    const char* close;
};
inline constexpr RewardFeaturePaths kDailyRewardPaths = {
    "Home/Features/DailyButton", "Home/Features/DailyButton/Badge", "DailyReward",
    "DailyReward/Panel/CloseButton"};
inline constexpr RewardFeaturePaths kOnlineRewardPaths = {
    "Home/Features/OnlineButton", "Home/Features/OnlineButton/Badge", "OnlineReward",
    "OnlineReward/Panel/CloseButton"};
inline constexpr RewardFeaturePaths kAchievementPaths = {
    "Home/Features/AchievementButton", "Home/Features/AchievementButton/Badge", "Achievements",
    "Achievements/Panel/CloseButton"};
inline constexpr const char* kDailyDaysPath = "DailyReward/Panel/Days";
inline constexpr const char* kOnlineClaimPath = "OnlineReward/Panel/ClaimButton";
inline constexpr const char* kAchievementListPath = "Achievements/Panel/List";
// The buttons that close what a claim shows: the reward lists and the no-video popup.
inline constexpr std::array<const char*, 3> kRewardCloseButtonPaths = {
    "DailyReward/RewardPopup/Panel/OkButton", "Achievements/RewardPopup/Panel/OkButton",
    "NoVideo/OkButton"};

// The node at `path` below a live canvas, or below the root of a layout on one (the game-play
// screen's controls are named from its layout's root); topmost canvas first; null when none.
engine::GameObject* FindControl(std::string_view path);
// "Cards/Card_<card>".
std::string CardPath(int card);

// What is left of the running round's time as its timer shows it: 1 when a round starts, 0 when
// its time is up (and between rounds); -1 while no round timer is on screen.
float RoundTimeLeft();

class ScriptedPlayer {
  public:
    // How far the player goes by itself.
    enum class Goal {
        Consent,  // agrees to the consent popup, puts off the rating prompt, then leaves the game
        Start,    // and taps start on the home screen
        Rounds,   // and picks one card in every choosing round
        Levels,   // and plays level after level: start, the rounds, collect or replay, home
    };
    // Which card it picks in a round.
    enum class Policy {
        // the best card that needs no ad, a like bonus level whenever it can pay, and the
        // x2 rubies offer of every win, its ad watched to the end; a wardrobe visit whenever
        // the wallet exceeds the draw's price: it draws, keeps the new model and picks an effect
        Best,
        Worst,  // the plainest card; no offers
        // any card that needs no ad, drawn from the player's own seeded source; the x2 offer
        // one win in two, and each rewarded ad watched to the end or left as soon as it can be;
        // now and then a wardrobe visit that taps any card
        Random,
        Idle,  // none: the rounds run out
    };

    // `stepFrame` runs one frame of the game; a tap takes two (press, release). The player's
    // own draws come from `seed` and never from the game's random source, so they leave the
    // game's draws as they are.
    ScriptedPlayer(std::function<void()> stepFrame, Goal goal, Policy policy = Policy::Best,
                   uint64_t seed = 1);

    // Looks at the screen and makes at most one tap: before the start, the consent answer
    // whenever its popup is up; once the home screen's start button can be tapped, start
    // (once); in each round whose timer runs and in which no card is selected yet, the best
    // card that needs no ad (card k is worth more than card k - 1; card 3 behind its ad marks is
    // left alone), or the policy's card; playing levels, the first result button that can be
    // tapped (kResultButtonPaths) and start again on the next home screen, after claiming what
    // the home screen's reward features offer (ClaimRewards). True when it tapped,
    // which ran the tap's frames; otherwise the caller steps the frame itself.
    bool Act();

    // What the player has done so far.
    int consentAnswers() const { return consentAnswers_; }
    bool startTapped() const { return startTapped_; }
    int cardsPicked() const { return cardsPicked_; }
    int rewardClaimTaps() const { return rewardClaimTaps_; }
    int offersTaken() const { return offersTaken_; }
    int startTaps() const { return startTaps_; }
    // Draws bought in the wardrobe, and the rubies they cost as their buttons showed them.
    int drawsBought() const { return drawsBought_; }
    double drawsPaid() const { return drawsPaid_; }
    int wardrobeVisits() const { return wardrobeVisits_; }
    int queenTaps() const { return queenTaps_; }

  private:
    // The node at `path`, looked up once and kept while it lives (a scene change takes it).
    engine::GameObject* Control(engine::Ref<engine::GameObject>& kept, std::string_view path);
    // Taps the node at `path` when a finger could; true when the tap landed.
    bool TapIfTappable(engine::Ref<engine::GameObject>& kept, std::string_view path);
    // The card to pick now, -1 when no round is waiting for a pick.
    int CardToPick();
    // On a home screen: whether to go to the wardrobe now (once per home screen at most).
    bool WantsWardrobe();
    // One step of a wardrobe visit: true when it tapped.
    bool WardrobeAct();
    // Taps what `target` gives of a card of the list at `listPath` (null: nothing of that
    // card), the first that can be tapped or one at random; true when it tapped.
    bool TapCard(const char* listPath,
                 const std::function<engine::GameObject*(engine::GameObject&)>& target,
                 bool anyAtRandom);
    // On the home screen, one tap of the reward features: a claim the policy makes (Best: every
    // free claim and every claim by ad, once per home screen; Worst and Random: the free claims;
    // Idle: none), the button that closes what a claim showed, a feature's entry whose badge
    // shows, or the close button of a panel left with nothing to claim. True when it tapped.
    bool ClaimRewards();
    // Taps the reward control at `path` when a finger could; true when the tap landed.
    bool TapReward(const std::string& path);
    // Taps the first child of `parentPath` whose `childPath` can be tapped; true when one was.
    bool TapFirstChild(const char* parentPath, const char* childPath);
    // Whether the player goes to the queen road from the screen it is on (once per home screen
    // and per topic card): the best player on its turns, the random one by a draw.
    bool WantsQueenRoad(bool fromHome);
    // Taps the queen button at `path` when the player wants the road from there.
    bool VisitQueenRoad(engine::Ref<engine::GameObject>& kept, const char* path, bool fromHome);
    // While a rewarded ad counts down: true when the player waits for its end (no tap now).
    bool WaitsForTheReward();

    std::function<void()> stepFrame_;
    engine::Ref<engine::GameObject> consentAgree_;
    engine::Ref<engine::GameObject> ratingClose_;
    engine::Ref<engine::GameObject> startButton_;
    engine::Ref<engine::GameObject> timerFill_;
    std::array<engine::Ref<engine::GameObject>, kCardCount> cards_;
    std::array<engine::Ref<engine::GameObject>, kResultButtonPaths.size()> resultButtons_;
    engine::Ref<engine::GameObject> likeUpgrade_;
    engine::Ref<engine::GameObject> home_;
    engine::Ref<engine::GameObject> doubleRuby_;
    engine::Ref<engine::GameObject> adSeen_;  // the countdown of the last ad looked at
    bool leavesThisAd_ = false;
    int offerLookedAt_ = -1;  // the start tap count when it last looked at the x2 offer
    int offersTaken_ = 0;
    int upgradedBeforeStart_ = -1;  // the start tap count when it last bought a like level
    engine::Ref<engine::GameObject> homeQueen_, topicQueen_;
    int queenAskedAt_[2] = {-1, -1};  // the start tap count it last chose at (topic card, home)
    int queenTaps_ = 0;
    // The button last tapped that leaves its screen (a queen button, STYLE, the wardrobe's
    // HOME), until its scene has gone.
    engine::Ref<engine::GameObject> leftFor_;
    Goal goal_;
    Policy policy_;
    std::mt19937_64 random_;
    int consentAnswers_ = 0;
    bool startTapped_ = false;
    int startTaps_ = 0;
    int cardsPicked_ = 0;
    // The wardrobe: the home screen (by start taps) it was last considered on, the visit's step,
    // the draw under way (its price as shown, and when it was tapped).
    int wardrobeConsideredAt_ = -1;
    int wardrobeStep_ = 0;
    int wardrobeTaps_ = 0;
    double drawPrice_ = 0;
    std::string drawPriceShown_;
    int drawWaitFrames_ = 0;
    int drawsBought_ = 0;
    double drawsPaid_ = 0;
    int wardrobeVisits_ = 0;
    int rewardClaimTaps_ = 0;
    // What the reward features saw of the current home screen (counted by start taps): the
    // entries opened (daily, online, achievements), the claims by ad asked for, the swipes
    // down the achievements list.
    int rewardHome_ = -1;
    std::array<bool, 3> entryOpened_{};
    int adClaimsTried_ = 0;
    int listSwipes_ = 0;
    std::map<std::string, engine::Ref<engine::GameObject>> rewardControls_;
};

}  // namespace app
