#include "app/scripted_player.h"

#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/ui/ui.h"

namespace app {

namespace {

bool Shows(engine::GameObject& parent, const char* child) {
    engine::Transform* t = parent.transform().Find(child);
    return t && t->gameObject().activeInHierarchy();
}

std::string TextOf(engine::GameObject* node) {
    auto* text = node ? node->GetComponent<engine::Text>() : nullptr;
    return text ? text->text : "";
}

bool Tappable(engine::GameObject* node) {
    return node && engine::IsTappable(*node);
}

// The wardrobe is on screen (its loading cover may still hide it).
bool InWardrobe() {
    return FindControl(kWardrobeHomePath) && FindControl(kWardrobeTabPaths[0]);
}

// Frames the best player waits for a draw to show its model before it gives up on it, and after
// its last tap before it leaves (an ad it asked for may be on its way).
constexpr int kDrawWaitFrames = 300;
constexpr int kLeaveWaitFrames = 30;
// The random player goes to the wardrobe from one home screen in this many.
constexpr int kRandomWardrobeEvery = 4;

float TimeLeftOn(engine::GameObject* timerFill) {
    auto* fill = timerFill ? timerFill->GetComponent<engine::Image>() : nullptr;
    return fill && timerFill->activeInHierarchy() ? fill->fillAmount() : -1;
}

}  // namespace

engine::GameObject* FindControl(std::string_view path) {
    // The player asks for controls that are not there every frame of a level. A path not found
    // stays not found while no object came, went or moved and the same canvases are live
    // (names are given as objects are made, in the same frame).
    struct Miss {
        uint64_t stamp;
        std::vector<engine::Canvas*> canvases;
    };
    static std::map<std::string, Miss, std::less<>> misses;
    auto canvases = engine::Canvas::All();
    const uint64_t stamp = engine::GameObject::hierarchyStamp();
    auto miss = misses.find(path);
    if (miss != misses.end() && miss->second.stamp == stamp && miss->second.canvases == canvases)
        return nullptr;
    // As FindNode, then under each canvas's layouts, the canvases listed once for both.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        if (engine::Transform* t = (*it)->transform().Find(path)) return &t->gameObject();
    }
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        for (engine::Transform* layout : (*it)->transform().children()) {
            if (engine::Transform* t = layout->Find(path)) return &t->gameObject();
        }
    }
    if (miss == misses.end()) miss = misses.emplace(std::string(path), Miss{}).first;
    miss->second = {stamp, std::move(canvases)};
    return nullptr;
}

double ShownRubies(const std::string& text) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return -1;
    switch (*end) {
        case 'K':
            return value * 1e3;
        case 'M':
            return value * 1e6;
        case 'B':
            return value * 1e9;
        default:
            return value;
    }
}

std::string CardPath(int card) {
    return std::string(kCardsPath) + "/Card_" + std::to_string(card);
}

float RoundTimeLeft() {
    return TimeLeftOn(FindControl(kRoundTimerFillPath));
}

ScriptedPlayer::ScriptedPlayer(std::function<void()> stepFrame, Goal goal, Policy policy,
                               uint64_t seed)
    : stepFrame_(std::move(stepFrame)), goal_(goal), policy_(policy), random_(seed) {}

bool ScriptedPlayer::Act() {
    // The consent popup covers the start-up until it is answered (and may ask twice).
    if (!startTapped_ && TapIfTappable(consentAgree_, kConsentAgreePath)) {
        ++consentAnswers_;
        return true;
    }
    // So does the rating prompt of a home screen, put off each time.
    if (TapIfTappable(ratingClose_, kRatingClosePath)) return true;
    if (goal_ == Goal::Consent) return false;
    // On the way to another screen: the screen it left stays up for a few frames, untouched.
    if (leftFor_) return false;
    if (goal_ == Goal::Levels && InWardrobe()) return WardrobeAct();
    // Playing levels, every home screen's start button is tapped; otherwise the first one.
    if (!startTapped_ || goal_ == Goal::Levels) {
        if (goal_ == Goal::Levels && ClaimRewards()) {
            ++rewardClaimTaps_;
            return true;
        }
        // From a home screen the player may go to the wardrobe first.
        if (goal_ == Goal::Levels && Tappable(Control(startButton_, kStartButtonPath)) &&
            Tappable(FindControl(kStyleButtonPath)) && WantsWardrobe()) {
            engine::GameObject* style = FindControl(kStyleButtonPath);
            // The home screen stays up a few frames on the way; nothing more is tapped on it.
            engine::Ref<engine::GameObject> left(style);
            if (engine::TapNode(*style, stepFrame_)) {
                leftFor_ = left;
                wardrobeStep_ = 0;
                wardrobeTaps_ = 0;
                ++wardrobeVisits_;
                return true;
            }
        }
        // On each home screen the best player first buys a like level, if it can pay one.
        if (goal_ == Goal::Levels && policy_ == Policy::Best &&
            upgradedBeforeStart_ != startTaps_ && Control(startButton_, kStartButtonPath) &&
            engine::IsTappable(*Control(startButton_, kStartButtonPath))) {
            upgradedBeforeStart_ = startTaps_;
            if (TapIfTappable(likeUpgrade_, kLikeUpgradePath)) return true;
        }
        // The road from the home screen once a level has been played: the road's screens are
        // left by the buttons the player looks for after a level.
        if (goal_ == Goal::Levels && startTapped_ &&
            VisitQueenRoad(homeQueen_, kHomeQueenPath, true))
            return true;
        if (TapIfTappable(startButton_, kStartButtonPath)) {
            startTapped_ = true;
            ++startTaps_;
            return true;
        }
        if (!startTapped_) return false;
    }
    if (goal_ == Goal::Start) return false;
    int card = CardToPick();
    if (card >= 0 && TapIfTappable(cards_[card], CardPath(card))) {
        ++cardsPicked_;
        return true;
    }
    if (goal_ != Goal::Levels) return false;
    if (WaitsForTheReward()) return false;
    // Each win's x2 offer is looked at once: the best player always takes it, the random one
    // every other time by its draw.
    if (policy_ == Policy::Best || policy_ == Policy::Random) {
        engine::GameObject* offer = Control(doubleRuby_, kDoubleRubyPath);
        if (offer && offerLookedAt_ != startTaps_ && engine::IsTappable(*offer)) {
            offerLookedAt_ = startTaps_;
            bool takes =
                policy_ == Policy::Best || std::uniform_int_distribution<int>(0, 1)(random_);
            if (takes && engine::TapNode(*offer, stepFrame_)) {
                ++offersTaken_;
                return true;
            }
        }
    }
    if (VisitQueenRoad(topicQueen_, kTopicQueenPath, false)) return true;
    for (size_t k = 0; k < kResultButtonPaths.size(); ++k) {
        if (TapIfTappable(resultButtons_[k], kResultButtonPaths[k])) return true;
    }
    return false;
}

engine::GameObject* ScriptedPlayer::Control(engine::Ref<engine::GameObject>& kept,
                                            std::string_view path) {
    if (!kept) kept = FindControl(path);
    return kept.get();
}

bool ScriptedPlayer::TapIfTappable(engine::Ref<engine::GameObject>& kept, std::string_view path) {
    engine::GameObject* node = Control(kept, path);
    return node && engine::IsTappable(*node) && engine::TapNode(*node, stepFrame_);
}

bool ScriptedPlayer::TapReward(const std::string& path) {
    engine::Ref<engine::GameObject>& kept = rewardControls_[path];
    return TapIfTappable(kept, path);
}

bool ScriptedPlayer::TapFirstChild(const char* parentPath, const char* childPath) {
    engine::GameObject* parent = FindControl(parentPath);
    if (!parent) return false;
    for (engine::Transform* child : parent->transform().children()) {
        engine::Transform* control = child->Find(childPath);
        if (control && engine::IsTappable(control->gameObject()))
            return engine::TapNode(control->gameObject(), stepFrame_);
    }
    return false;
}

bool ScriptedPlayer::ClaimRewards() {
    // Only on the home screen: during a level its panel is away.
    engine::GameObject* home = Control(home_, kHomePath);
    if (!home || !home->activeInHierarchy()) return false;
    if (rewardHome_ != startTaps_) {
        rewardHome_ = startTaps_;
        entryOpened_ = {};
        adClaimsTried_ = 0;
        listSwipes_ = 0;
    }
    // A few claims by ad per home screen: an ad that does not come leaves its claim standing.
    constexpr int kAdClaimsPerHome = 3;
    constexpr int kListSwipes = 12;
    const bool claims = policy_ != Policy::Idle;
    const bool adClaims = policy_ == Policy::Best && adClaimsTried_ < kAdClaimsPerHome;
    for (const char* path : kRewardCloseButtonPaths)
        if (TapReward(path)) return true;

    auto shown = [this](const char* path) {
        engine::GameObject* node = Control(rewardControls_[path], path);
        return node && node->activeInHierarchy();
    };
    if (shown(kDailyRewardPaths.panel)) {
        if (claims && TapFirstChild(kDailyDaysPath, "ClaimButton")) return true;
        if (adClaims && TapFirstChild(kDailyDaysPath, "AdButton")) {
            ++adClaimsTried_;
            return true;
        }
        return TapReward(kDailyRewardPaths.close);
    }
    if (shown(kOnlineRewardPaths.panel)) {
        if (adClaims && TapReward(kOnlineClaimPath)) {
            ++adClaimsTried_;
            return true;
        }
        return TapReward(kOnlineRewardPaths.close);
    }
    if (shown(kAchievementPaths.panel)) {
        engine::GameObject* list = FindControl(kAchievementListPath);
        const char* content = "Achievements/Panel/List/Content";
        if (claims && (TapFirstChild(content, "PlayGift/Ready") ||
                       TapFirstChild(content, "CollectGift/Ready")))
            return true;
        // The gifts further down come into reach with a swipe up the list.
        auto* scroll = list ? list->GetComponent<engine::ScrollRect>() : nullptr;
        if (claims && scroll && listSwipes_ < kListSwipes) {
            ++listSwipes_;
            scroll->ScrollBy({0, 1000});
            return false;
        }
        return TapReward(kAchievementPaths.close);
    }
    // The entries whose badge shows, each once per home screen.
    const RewardFeaturePaths* features[] = {&kDailyRewardPaths, &kOnlineRewardPaths,
                                            &kAchievementPaths};
    for (size_t f = 0; f < 3; ++f) {
        const bool wanted = f == 1 ? policy_ == Policy::Best : claims;
        if (!wanted || entryOpened_[f] || !shown(features[f]->badge)) continue;
        if (TapReward(features[f]->entry)) {
            entryOpened_[f] = true;
            // The achievements list opens where it was left: back to its top.
            engine::GameObject* list = f == 2 ? FindControl(kAchievementListPath) : nullptr;
            if (auto* scroll = list ? list->GetComponent<engine::ScrollRect>() : nullptr)
                scroll->ScrollBy({0, -1e6f});
            return true;
        }
    }
    return false;
}

bool ScriptedPlayer::WantsQueenRoad(bool fromHome) {
    // One choice per screen: the start tap count tells one home screen or topic card from the
    // next.
    int& askedAt = queenAskedAt_[fromHome ? 1 : 0];
    if (askedAt == startTaps_) return false;
    askedAt = startTaps_;
    switch (policy_) {
        case Policy::Best:
            // Every few levels, from the home screen and from the topic card in turn.
            return startTaps_ % (2 * kQueenVisitEvery) ==
                   (fromHome ? kQueenVisitEvery - 1 : 2 * kQueenVisitEvery - 1);
        case Policy::Random:
            return std::uniform_int_distribution<int>(0, 2 * kQueenVisitEvery - 1)(random_) == 0;
        case Policy::Worst:
        case Policy::Idle:
            break;
    }
    return false;
}

bool ScriptedPlayer::VisitQueenRoad(engine::Ref<engine::GameObject>& kept, const char* path,
                                    bool fromHome) {
    engine::GameObject* button = Control(kept, path);
    // Asked only once the button can be tapped: the screen is up.
    if (!button || !engine::IsTappable(*button) || !WantsQueenRoad(fromHome)) return false;
    // Held before the tap: the tap's frames may already take the screen, button and all.
    engine::Ref<engine::GameObject> left(button);
    if (!engine::TapNode(*button, stepFrame_)) return false;
    leftFor_ = left;
    ++queenTaps_;
    return true;
}

bool ScriptedPlayer::WaitsForTheReward() {
    engine::GameObject* countdown = engine::FindNode(kAdCountdownPath);
    auto* text = countdown ? countdown->GetComponent<engine::Text>() : nullptr;
    if (!text || text->text.rfind("Reward in ", 0) != 0) return false;
    if (adSeen_.get() != countdown) {
        adSeen_ = countdown;
        leavesThisAd_ =
            policy_ == Policy::Random && std::uniform_int_distribution<int>(0, 1)(random_) == 1;
    }
    return !leavesThisAd_;
}

bool ScriptedPlayer::WantsWardrobe() {
    if (wardrobeConsideredAt_ == startTaps_) return false;
    wardrobeConsideredAt_ = startTaps_;
    switch (policy_) {
        case Policy::Best: {
            // The last price the draw button showed (the first draw's before any).
            const double price = drawPrice_ > 0 ? drawPrice_ : 500;
            return ShownRubies(TextOf(FindControl(kHomeRubyPath))) > price;
        }
        case Policy::Random:
            return std::uniform_int_distribution<int>(0, kRandomWardrobeEvery - 1)(random_) == 0;
        case Policy::Worst:
        case Policy::Idle:
            break;
    }
    return false;
}

bool ScriptedPlayer::TapCard(const char* listPath,
                             const std::function<engine::GameObject*(engine::GameObject&)>& target,
                             bool anyAtRandom) {
    engine::GameObject* list = FindControl(listPath);
    if (!list) return false;
    std::vector<engine::GameObject*> targets;
    for (engine::Transform* card : list->transform().children()) {
        engine::GameObject* node = target(card->gameObject());
        if (Tappable(node)) targets.push_back(node);
    }
    if (targets.empty()) return false;
    const size_t pick =
        anyAtRandom ? std::uniform_int_distribution<size_t>(0, targets.size() - 1)(random_) : 0;
    return engine::TapNode(*targets[pick], stepFrame_);
}

bool ScriptedPlayer::WardrobeAct() {
    // A rewarded ad asked for here is watched to its end (the random player leaves some early).
    if (WaitsForTheReward()) return false;
    // An ad or a pop-up over the wardrobe goes first.
    for (const char* path : kWardrobePopupPaths) {
        engine::GameObject* popup = FindControl(path);
        if (Tappable(popup) && engine::TapNode(*popup, stepFrame_)) return true;
    }
    // The loading cover is up until the tabs can be tapped.
    if (!Tappable(FindControl(kWardrobeTabPaths[0]))) return false;
    auto shown = [](engine::GameObject& card, const char* child) {
        engine::Transform* t = card.transform().Find(child);
        return t && t->gameObject().activeSelf();
    };
    auto child = [](engine::GameObject& card, const char* name) -> engine::GameObject* {
        engine::Transform* t = card.transform().Find(name);
        return t ? &t->gameObject() : nullptr;
    };
    auto tap = [this](const char* path) {
        engine::GameObject* node = FindControl(path);
        return Tappable(node) && engine::TapNode(*node, stepFrame_);
    };
    auto leave = [this] {
        if (++wardrobeTaps_ < kLeaveWaitFrames) return false;
        engine::GameObject* home = FindControl(kWardrobeHomePath);
        if (!Tappable(home)) return false;
        // Nothing more is tapped on the wardrobe while it goes.
        engine::Ref<engine::GameObject> left(home);
        if (!engine::TapNode(*home, stepFrame_)) return false;
        leftFor_ = left;
        return true;
    };
    if (policy_ == Policy::Random) {
        switch (wardrobeStep_) {
            case 0: {
                const int tab = std::uniform_int_distribution<int>(
                    0, int(kWardrobeTabPaths.size()) - 1)(random_);
                wardrobeStep_ = 1 + tab;
                return tap(kWardrobeTabPaths[size_t(tab)]);
            }
            case 1:
            case 2:
            case 3:
            case 4: {
                // Any card, its lock or its ad button.
                const char* list = kWardrobeListPaths[size_t(wardrobeStep_ - 1)];
                wardrobeStep_ = 5;
                const int part = std::uniform_int_distribution<int>(0, 2)(random_);
                return TapCard(
                    list,
                    [&child, part](engine::GameObject& card) {
                        return part == 0 ? &card : child(card, part == 1 ? "Lock" : "AdButton");
                    },
                    true);
            }
            default:
                return leave();
        }
    }
    switch (wardrobeStep_) {
        case 0:
            wardrobeStep_ = 1;
            return tap(kWardrobeDrawTabPath);
        case 1: {
            // The draw, when the balance is more than its price.
            engine::GameObject* draw = FindControl(kWardrobeDrawPath);
            drawPriceShown_ = TextOf(FindControl(kWardrobeDrawPricePath));
            drawPrice_ = ShownRubies(drawPriceShown_);
            const double balance = ShownRubies(TextOf(FindControl(kWardrobeRubyPath)));
            wardrobeStep_ = 3;
            if (!Tappable(draw) || drawPrice_ <= 0 || !(balance > drawPrice_)) return false;
            if (!engine::TapNode(*draw, stepFrame_)) return false;
            wardrobeStep_ = 2;
            drawWaitFrames_ = 0;
            return true;
        }
        case 2: {
            // The draw is done when the button shows the next price (or goes: the pool is empty).
            engine::GameObject* draw = FindControl(kWardrobeDrawPath);
            const std::string price = TextOf(FindControl(kWardrobeDrawPricePath));
            const bool done = !draw || !draw->activeInHierarchy() || price != drawPriceShown_;
            if (!done && ++drawWaitFrames_ < kDrawWaitFrames) return false;
            if (done) {
                ++drawsBought_;
                drawsPaid_ += drawPrice_;
                if (ShownRubies(price) > 0) drawPrice_ = ShownRubies(price);
            }
            wardrobeStep_ = 3;
            return false;
        }
        case 3:
            wardrobeStep_ = 4;
            return tap(kWardrobeTabPaths[1]);
        case 4: {
            // An effect the player owns and does not wear yet; else one to watch an ad for.
            wardrobeStep_ = 5;
            if (TapCard(
                    kWardrobeListPaths[1],
                    [&shown](engine::GameObject& card) {
                        return shown(card, "Lock") || shown(card, "Tick") ? nullptr : &card;
                    },
                    false))
                return true;
            return TapCard(
                kWardrobeListPaths[1],
                [&child](engine::GameObject& card) { return child(card, "AdButton"); }, false);
        }
        default:
            return leave();
    }
}

int ScriptedPlayer::CardToPick() {
    if (policy_ == Policy::Idle) return -1;
    // A round waits for a pick while its timer runs and no card is selected yet: the timer is
    // empty between rounds, when the panel slides away with the cards still in reach for a
    // moment. The cheap looks come first; hit tests only while a pick is due.
    if (TimeLeftOn(Control(timerFill_, kRoundTimerFillPath)) <= 0) return -1;
    std::array<engine::GameObject*, kCardCount> cards{};
    for (int k = 0; k < kCardCount; ++k) {
        cards[k] = Control(cards_[k], CardPath(k));
        if (cards[k] && Shows(*cards[k], "Selected")) return -1;
    }
    std::vector<int> candidates;
    for (int k = kCardCount - 1; k >= 0; --k) {
        if (cards[k] && !Shows(*cards[k], "AdIcon") && engine::IsTappable(*cards[k]))
            candidates.push_back(k);
    }
    if (candidates.empty()) return -1;
    switch (policy_) {
        case Policy::Best:
            return candidates.front();
        case Policy::Worst:
            return candidates.back();
        case Policy::Random:
            return candidates[std::uniform_int_distribution<size_t>(
                0, candidates.size() - 1)(random_)];
        case Policy::Idle:
            break;
    }
    return -1;
}

}  // namespace app
