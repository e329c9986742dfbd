/*
 * Keeps the ruby labels in step with CurrencyChanged events and slides the counter. Awake
 * subscribes, and the handler writes a shortened amount to the labels BindLayout found; with no
 * labels bound yet, an event changes nothing.
 */
#include "ui/ruby_counter.h"

#include <climits>
#include <cmath>
#include <string>

#include "engine/core/str.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"
#include "ui/layout_nodes.h"

namespace {

// The truncated amount with its M or B suffix; amounts past the integer range count as the
// largest integer, so they read as billions.
std::string RubyText(float rubys) {
    long long v;
    // NaN is caught before the cast, where its result would be undefined.
    if (std::isnan(rubys)) {
        v = 0;
    } else if (rubys >= static_cast<float>(INT_MAX)) {
        v = INT_MAX;
    } else if (rubys <= static_cast<float>(INT_MIN)) {
        v = INT_MIN;
    } else {
        v = static_cast<long long>(rubys);
    }
    if (v <= 999999) return engine::Str(v);
    // Division truncates: 1999999 reads 1M, while 999999 is still written in full.
    if (v <= 999999999) return engine::Str(v / 1000000, "M");
    return engine::Str(v / 1000000000, "B");
}

}  // namespace

void RubyCounter::BindLayout(engine::GameObject& root) {
    rubyTmp = {ui_nodes::NodeComponent<engine::Text>(root, "Ruby/Text")};
    rubtTrans = ui_nodes::Node(root, "Ruby");
}

void RubyCounter::Awake() {
    // The handler uses this, so the subscription must not outlive the component.
    onRubies_ = game_events::Subscribe<CurrencyChanged>([this](const CurrencyChanged& e) {
        if (e.currency == Currency::Ruby) RenderRuby(static_cast<float>(e.shown));
    });
}

void RubyCounter::RenderRuby(float rubys) {
    std::string text = RubyText(rubys);
    for (auto& label : rubyTmp) {
        if (label) label->text = text;
    }
}

void RubyCounter::MoveRubyCounterUp() {
    MoveRubyCounter(kRubyLevelY, 0.5f);
}

void RubyCounter::MoveRubyCounter(float y, float seconds) {
    if (rubtTrans) engine::tween::LocalMoveY(rubtTrans->transform(), y, seconds);
}
