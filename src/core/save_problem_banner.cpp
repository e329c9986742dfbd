/*
 * Polls for a failed save, turns the failing file's name into what the player stands to lose and
 * puts that on a banner under this component's transform. Update feeds Show, which asks WhatIsLost
 * for the wording. message_ is both the text and the mark that the run's one banner has been used.
 */
#include "core/save_problem_banner.h"

#include <optional>

#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "engine/platform/prefs.h"
#include "engine/ui/ui.h"

namespace {
// Above the game's screens, below the ad overlays.
constexpr int kSortOrder = 30000;
}  // namespace

void SaveProblemBanner::Update() {
    std::optional<std::string> problem = engine::TakeSaveFailure();
    // Shown once a run: a full disk fails every save, and one banner says it.
    if (problem && message_.empty()) Show(*problem);
}

std::string SaveProblemBanner::WhatIsLost(std::string_view fileName) {
    if (fileName == "userData.json") return "your rubies, items and levels";
    if (fileName == engine::Prefs::kFileName)
        return "your sound, music and privacy choices and the No Ads pack";
    return "some of your settings";
}

// Without a space, find gives npos and substr keeps the whole string. "userData.json disk full" is
// cut at 13 to "userData.json".
void SaveProblemBanner::Show(const std::string& problem) {
    // The problem reads "<file name> <what went wrong>".
    const std::string_view file = std::string_view(problem).substr(0, problem.find(' '));
    // Set before the layout loads, so a layout that fails is not tried again on the next failure.
    message_ =
        engine::Str(kMessagePrefix, WhatIsLost(file), " will be lost on closing. Free some space.");
    engine::LogError("SaveProblemBanner: ", problem, ": ", message_);
    engine::GameObject* canvas = engine::GameObject::Create("Save Problem Canvas", &transform());
    canvas->AddComponent<engine::Canvas>()->sortOrder = kSortOrder;
    engine::GameObject* root = engine::LoadLayout(kLayout, &canvas->transform());
    engine::Transform* text = root ? root->transform().Find("Message") : nullptr;
    engine::Transform* close = root ? root->transform().Find("BtnClose") : nullptr;
    auto* label = text ? text->gameObject().GetComponent<engine::Text>() : nullptr;
    auto* button = close ? close->gameObject().GetComponent<engine::Button>() : nullptr;
    if (!label || !button) {
        engine::LogError("SaveProblemBanner: ", kLayout, " lacks Message or BtnClose");
        // Removes the empty canvas; banner_ stays null.
        engine::DestroyImmediate(canvas);
        return;
    }
    label->text = message_;
    banner_ = canvas;
    // The click handler holds a checked reference, so a tap after the canvas has gone does
    // nothing.
    engine::Ref<engine::GameObject> self = canvas;
    button->onClick.Add([self] {
        if (self) engine::Destroy(self.get());
    });
}
