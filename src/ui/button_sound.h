// ButtonSound: the sound of a button. When it starts, the button on its object plays its clip
// (SoundManager::PlayOneShot) on every tap, after the button's own actions.
#pragma once

#include "engine/core/object.h"
#include "records/catalogue.h"

namespace engine {
class Button;
}

class ButtonSound : public engine::Component {
  public:
    ClipName clipName = ClipName::ButtonClick;

    // Without a button on the object it warns and plays nothing.
    void Start() override;
    void OnDestroy() override;
    // The copy hooks the button on its own object when it starts.
    Component* CopyTo(engine::GameObject& target) const override;

  private:
    engine::Ref<engine::Button> button_;
    int listener_ = 0;
};

// Gives every button under `root` (root included, inactive ones too) that has no ButtonSound
// one playing `clipName`.
void AddButtonSounds(engine::GameObject& root, ClipName clipName = ClipName::ButtonClick);
