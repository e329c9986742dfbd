// Small components of figures and runway objects: the bobbing arrow, the foot particle that
// plays on the runway by itself, and the stand-alone per-round icon row.
#pragma once

#include <vector>

#include "characters/character.h"

// Bobs its node up 10 units and back every 0.5 s, forever, from where it starts.
class UpArrow : public engine::Component {
  public:
    void Start() override;
    Component* CopyTo(engine::GameObject& target) const override;
};

// Plays the particle effect on its object whenever the object comes down on a surface tagged
// "Map" (within CallPlayerTriggerGround::kReach below it).
class FootParticleAutoPlay : public engine::Component {
  public:
    void Start() override;
    void FixedUpdate() override;
    Component* CopyTo(engine::GameObject& target) const override;

  private:
    engine::Ref<engine::ParticleSystem> particle_;
    bool touching_ = true;
};

// A per-round icon row with no pictures of its own: AddSesstionIcon records the slot's icon
// node, CallShowIcon reveals them 0.1 s apart (scale 1.1 over 0.5 s, 1 over 0.15 s, then the
// fill to 1 over 0.3 s after 0.15 s). No turn-off.
class ShowIconReaction : public engine::Component {
  public:
    std::vector<IconReaction> iconReaction;
    std::vector<engine::Ref<engine::GameObject>> sesstionIcon;
    std::vector<engine::Ref<engine::Image>> sesstionIconFill;

    void AddSesstionIcon(WhatIsItem whatIsItem);
    void CallShowIcon();
    engine::Routine ShowIcon(float delay, int index);
};

// Whether a collider of an object tagged "Map" lies within `reach` below `point`.
bool TouchesMap(engine::Vec3 point, float reach);
