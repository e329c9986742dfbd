#include "app/scripted_player.h"

#include <string>
#include <utility>

#include "engine/core/object.h"
#include "engine/ui/ui.h"

namespace app {

namespace {

bool Shows(engine::GameObject& parent, const char* child) {
    engine::Transform* t = parent.transform().Find(child);
    return t && t->gameObject().activeInHierarchy();
}

float TimeLeftOn(engine::GameObject* timerFill) {
    auto* fill = timerFill ? timerFill->GetComponent<engine::Image>() : nullptr;
    return fill && timerFill->activeInHierarchy() ? fill->fillAmount() : -1;
}

}  // namespace

engine::GameObject* FindControl(const std::string& path) {
    if (engine::GameObject* node = engine::FindNode(path)) return node;
    auto canvases = engine::Canvas::All();
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        for (engine::Transform* layout : (*it)->transform().children()) {
            if (engine::Transform* t = layout->Find(path)) return &t->gameObject();
        }
    }
    return nullptr;
}

std::string CardPath(int card) {
    return std::string(kCardsPath) + "/Card_" + std::to_string(card);
}

float RoundTimeLeft() {
    return TimeLeftOn(FindControl(kRoundTimerFillPath));
}

ScriptedPlayer::ScriptedPlayer(std::function<void()> stepFrame, Goal goal)
    : stepFrame_(std::move(stepFrame)), goal_(goal) {}

bool ScriptedPlayer::Act() {
    // The consent popup covers the start-up until it is answered (and may ask twice).
    if (!startTapped_ && TapIfTappable(consentAgree_, kConsentAgreePath)) {
        ++consentAnswers_;
        return true;
    }
    if (goal_ == Goal::Consent) return false;
    if (!startTapped_) {
        startTapped_ = TapIfTappable(startButton_, kStartButtonPath);
        return startTapped_;
    }
    if (goal_ != Goal::Rounds) return false;
    int card = CardToPick();
    if (card < 0 || !TapIfTappable(cards_[card], CardPath(card))) return false;
    ++cardsPicked_;
    return true;
}

engine::GameObject* ScriptedPlayer::Control(engine::Ref<engine::GameObject>& kept,
                                            const std::string& path) {
    if (!kept) kept = FindControl(path);
    return kept.get();
}

bool ScriptedPlayer::TapIfTappable(engine::Ref<engine::GameObject>& kept, const std::string& path) {
    engine::GameObject* node = Control(kept, path);
    return node && engine::IsTappable(*node) && engine::TapNode(*node, stepFrame_);
}

int ScriptedPlayer::CardToPick() {
    // A round waits for a pick while its timer runs and no card is selected yet: the timer is
    // empty between rounds, when the panel slides away with the cards still in reach for a
    // moment. The cheap looks come first; hit tests only while a pick is due.
    if (TimeLeftOn(Control(timerFill_, kRoundTimerFillPath)) <= 0) return -1;
    std::array<engine::GameObject*, kCardCount> cards{};
    for (int k = 0; k < kCardCount; ++k) {
        cards[k] = Control(cards_[k], CardPath(k));
        if (cards[k] && Shows(*cards[k], "Selected")) return -1;
    }
    for (int k = kCardCount - 1; k >= 0; --k) {
        if (cards[k] && !Shows(*cards[k], "AdIcon") && engine::IsTappable(*cards[k])) return k;
    }
    return -1;
}

}  // namespace app
