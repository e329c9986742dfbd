// Shared set-up of the level tests: the small content root under tests/fixtures/level and
// contestant figures reduced to what the runway and the contestant manager touch (a mover and
// the Player or Bot component, no rig).
#pragma once

#include <string>

#include "characters/bot.h"
#include "characters/player.h"
#include "engine/assets/assets.h"
#include "engine/core/object.h"
#include "engine/physics/physics.h"

namespace level_test {

// Points the asset system at the level fixtures while it lives.
struct FixtureContent {
    FixtureContent() { engine::Assets::SetContentRoot(CATWALK_TEST_FIXTURES "/level"); }
    ~FixtureContent() { engine::Assets::SetContentRoot(CATWALK_CONTENT_DIR); }
    FixtureContent(const FixtureContent&) = delete;
    FixtureContent& operator=(const FixtureContent&) = delete;
};

// A figure standing at (x, 0, z), facing +Z, tagged "Player" or "Bot" as T says.
template <class T>
T* MakeContestant(const std::string& name, float x, float z) {
    engine::GameObject* go = engine::GameObject::Create(name);
    go->tag = std::is_same_v<T, Player> ? "Player" : "Bot";
    go->transform().localPosition = {x, 0, z};
    go->AddComponent<engine::CharacterMover>();
    return go->AddComponent<T>();
}

}  // namespace level_test
