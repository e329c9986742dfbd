/*
 * Keeps one shared list of the holds taken and derives Time::timeScale from it. Hold, Release and
 * SetBaseScale change that state first and then rewrite the scale from it, so overlapping pauses
 * can end in any order without saving an earlier scale.
 */
#include "engine/core/time_holds.h"

#include <algorithm>

#include "engine/core/time.h"

namespace engine {

namespace {

struct HoldState {
    // Not owned. Each TimeHold takes its own address out when destroyed and cannot be copied, so
    // no entry outlives its hold.
    std::vector<const TimeHold*> held;  // oldest first
    float baseScale = 1;
};

HoldState& Holds() {
    static HoldState s;
    return s;
}

void ApplyScale() {
    const HoldState& s = Holds();
    Time::timeScale = s.held.empty() ? s.baseScale : 0;
}

}  // namespace

TimeHold::TimeHold(std::string_view owner) : owner_(owner) {}

TimeHold::~TimeHold() {
    Release();
}

void TimeHold::Hold() {
    if (!IsHeld()) Holds().held.push_back(this);
    ApplyScale();
}

void TimeHold::Release() {
    auto& held = Holds().held;
    auto it = std::find(held.begin(), held.end(), this);
    if (it == held.end()) return;
    held.erase(it);
    ApplyScale();
}

bool TimeHold::IsHeld() const {
    const auto& held = Holds().held;
    return std::find(held.begin(), held.end(), this) != held.end();
}

bool TimeHolds::IsAnyHeld() {
    return !Holds().held.empty();
}

std::vector<std::string> TimeHolds::Owners() {
    std::vector<std::string> owners;
    for (const TimeHold* hold : Holds().held)
        owners.push_back(hold->owner());
    return owners;
}

void TimeHolds::SetBaseScale(float scale) {
    Holds().baseScale = scale;
    ApplyScale();
}

float TimeHolds::BaseScale() {
    return Holds().baseScale;
}

// Does not write Time::timeScale, which keeps its last value until something else sets it.
void TimeHolds::Reset() {
    Holds() = HoldState{};
}

}  // namespace engine
