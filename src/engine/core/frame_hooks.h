// The frame loop's calls into the engine modules that live outside engine/core. Each is
// defined by its module; the loop calls them in the order engine.cpp lays out.
#pragma once

namespace engine::detail {

void BeginInputFrame();    // input: forget last frame's presses and releases
void ResetInput();         // input: no key or pointer held, as at start-up
void DispatchUIEvents();   // ui: pointer events go to the topmost interactable node
void PhysicsStep();        // physics: movers, then trigger enter/exit, in each fixed step
void DeliverAssetLoads();  // assets: completions reach their callbacks on the main thread
void UpdateTweens();       // tween: advance every live tween
void UpdateAnimators();    // anim: advance animators and pose their rigs
void UpdateParticles();    // particles: simulate live particle systems
void UpdateAudio();        // audio: retire finished voices
void SavePrefsIfDirty();   // platform: the preference store reaches disk after a change

void ShutdownTweens();
void ShutdownAssets();
void ShutdownAudio();

}  // namespace engine::detail
