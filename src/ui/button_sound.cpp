/*
 * Ties buttons to the sound manager: Start adds a click listener, OnDestroy removes it, and
 * AddButtonSounds equips a whole tree.
 */
#include "ui/button_sound.h"

#include "engine/core/log.h"
#include "engine/ui/ui.h"
#include "ui/sound_manager.h"

void ButtonSound::Start() {
    button_ = gameObject().GetComponent<engine::Button>();
    if (!button_) {
        engine::LogWarning("ButtonSound: ", name(), " has no button");
        return;
    }
    // Captured by value, so the listener never touches this component; changing clipName after
    // Start has no effect.
    const ClipName clip = clipName;
    listener_ = button_->onClick.Add([clip] { SoundManager::PlayOneShot(clip); });
}

engine::Component* ButtonSound::CopyTo(engine::GameObject& target) const {
    auto* copy = target.AddComponent<ButtonSound>();
    // Only the clip is carried over; the listener id belongs to this object's button.
    copy->clipName = clipName;
    return copy;
}

void ButtonSound::OnDestroy() {
    if (button_ && listener_) button_->onClick.Remove(listener_);
    listener_ = 0;
}

void AddButtonSounds(engine::GameObject& root, ClipName clipName) {
    for (engine::Button* button : root.GetComponentsInChildren<engine::Button>(true)) {
        engine::GameObject& node = button->gameObject();
        // A button with its own ButtonSound keeps its clip.
        if (!node.GetComponent<ButtonSound>())
            node.AddComponent<ButtonSound>()->clipName = clipName;
    }
}
