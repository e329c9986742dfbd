/*
 * Turns window focus changes into a hold on the game clock and a muted listener. The focus
 * callback leads to Pause or Resume, and paused_ lets a repeated event through neither.
 */
#include "app/background_pause.h"

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "records/desktop_settings.h"

namespace app {

BackgroundPause::BackgroundPause() {
    listener_ = engine::Application::windowFocusChanged.Add(
        [this](bool focused) { OnWindowFocus(focused); });
}

BackgroundPause::~BackgroundPause() {
    // Unsubscribing comes first, because the callback captures this.
    engine::Application::windowFocusChanged.Remove(listener_);
    Resume();
}

void BackgroundPause::OnWindowFocus(bool focused) {
    if (focused)
        Resume();
    else if (!desktop_settings::IsOn(desktop_settings::kKeepRunningKey))
        Pause();
}

void BackgroundPause::Pause() {
    // Without this check a second Pause would save the muted 0 as the volume to restore.
    if (paused_) return;
    paused_ = true;
    hold_.Hold();
    // Whatever master volume the game had comes back with the window.
    volumeBefore_ = engine::AudioListener::volume;
    engine::AudioListener::volume = 0;
    engine::Log("BackgroundPause: the window is in the background; the game stands still");
}

void BackgroundPause::Resume() {
    if (!paused_) return;
    paused_ = false;
    hold_.Release();
    engine::AudioListener::volume = volumeBefore_;
    engine::Log("BackgroundPause: the window is back; the game goes on");
}

}  // namespace app
