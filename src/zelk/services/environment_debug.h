// A corner label that tells testers which build they hold: "{platform}_{version}_{environment}"
// in development builds; production builds hide it.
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
