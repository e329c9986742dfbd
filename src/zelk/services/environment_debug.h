// A corner label that tells testers which build they hold: "{platform}_{version}_{environment}"
// in development builds, written to the log and shown on screen only in a testers' build
// (BuildSettings::showEnvironmentLabel): to a player it reads as a fault. Production builds
// have none.
#pragma once

#include "engine/core/object.h"

namespace engine {
class Text;
}

namespace zelk {

class EnvironmentDebug : public engine::Component {
  public:
    engine::Ref<engine::Text> text;

    void Start() override;
};

}  // namespace zelk
