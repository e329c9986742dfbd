// RubyCounter: the wallet's ruby counter of the game-play scene (the Ruby subtree of
// content/Layouts/GamePlay.json). It shows the wallet's rubies as they change (CurrencyChanged,
// with the pieces of a delivery as they land) and the amount the level gives it at loading,
// and slides to where the level wants it: up beside the round once the level runs, down to the
// result screens.
#pragma once

#include <vector>

#include "engine/core/object.h"
#include "records/game_events.h"

namespace engine {
class Text;
}

class RubyCounter : public engine::Component {
  public:
    // The ruby counter's height once the level runs.
    static constexpr float kRubyLevelY = 650;

    // Binds the counter and its label under Ruby of the game-play layout `root`.
    void BindLayout(engine::GameObject& root);
    // From now on every change of the wallet's rubies shows.
    void Awake() override;

    // "{0}", "{0}M" or "{0}B" of the truncated amount, on every ruby label; amounts past the
    // integer range read as the largest integer.
    void RenderRuby(float rubys);
    // Slides the ruby counter to the level's height.
    void MoveRubyCounterUp();
    // Slides the ruby counter to local height `y` in `seconds`.
    void MoveRubyCounter(float y, float seconds);

    std::vector<engine::Ref<engine::Text>> rubyTmp;
    engine::Ref<engine::GameObject> rubtTrans;

  private:
    game_events::Subscription onRubies_;
};
