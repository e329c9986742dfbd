// Forces the app's time scale while it is active: a scene that carries one overrides every
// other change of the time scale (such as the pause of a reward popup).
#pragma once

#include "engine/core/object.h"

class TimeManager : public engine::Component {
  public:
    float timeScale = 1;

    void Update() override;
};
