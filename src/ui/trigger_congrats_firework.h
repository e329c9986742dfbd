// A trigger volume on the runway that sets off the congratulation fireworks when the player's
// figure walks into it.
#pragma once

#include <vector>

#include "engine/core/object.h"

namespace engine {
class ParticleSystem;
}

class TriggerCongratsFirework : public engine::Component {
  public:
    std::vector<engine::Ref<engine::ParticleSystem>> particle;

    void OnTriggerEnter(engine::Collider& other) override;
};
