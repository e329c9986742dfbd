// Sets the speed the game clock runs at while it is active (the base scale of the clock's holds):
// a pause that a pop-up, an ad, an offer or a gate holds still stops the game at any speed.
#pragma once

#include "engine/core/object.h"

class TimeManager : public engine::Component {
  public:
    float timeScale = 1;

    void Update() override;
};
