#include "engine/core/engine.h"

#include <algorithm>
#include <vector>

#include "engine/core/frame_hooks.h"
#include "engine/core/frame_internal.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/time_holds.h"

namespace engine {

namespace {

struct LoopState {
    PlatformBackend* platform = nullptr;
    RenderBackend* render = nullptr;
    double fixedAccumulator = 0;
    bool quitRequested = false;
    bool quitAnnounced = false;
    std::vector<bool> pendingPauses;       // focus changes raised since the last frame
    std::vector<bool> pendingWindowFocus;  // the window's, since the last frame
};

LoopState& Loop() {
    static LoopState s;
    return s;
}

template <class Fn>
void ForEachComponent(Fn&& fn) {
    for (GameObject* go : GameObject::AllObjects()) {
        // Copy the pointers: a handler may add components.
        std::vector<Ref<Component>> comps;
        for (auto& c : go->components())
            comps.emplace_back(c.get());
        for (auto& c : comps) {
            if (c && c->isActiveAndEnabled()) fn(*c);
        }
    }
}

void AdvanceTime(double realSeconds) {
    realSeconds = std::max(0.0, realSeconds);
    Time::realtimeSinceStartup += realSeconds;
    Time::unscaledDeltaTime =
        static_cast<float>(std::min<double>(realSeconds, Time::maximumDeltaTime));
    Time::deltaTime = Time::unscaledDeltaTime * std::max(0.0f, Time::timeScale);
    Time::unscaledTime += Time::unscaledDeltaTime;
    Time::time += Time::deltaTime;
    ++Time::frameCount;
}

void DeliverAppEvents() {
    LoopState& s = Loop();
    auto pauses = std::move(s.pendingPauses);
    s.pendingPauses.clear();
    for (bool paused : pauses) {
        Application::isFocused = !paused;
        ForEachComponent([paused](Component& c) { c.OnApplicationPause(paused); });
        Application::focusChanged.Invoke(!paused);
    }
    auto windowFocus = std::move(s.pendingWindowFocus);
    s.pendingWindowFocus.clear();
    for (bool focused : windowFocus)
        Application::windowFocusChanged.Invoke(focused);
}

void RunFixedSteps() {
    auto& lists = detail::ComponentLists::Get();
    LoopState& s = Loop();
    s.fixedAccumulator += Time::deltaTime;
    // Never simulate more fixed steps than the longest allowed frame holds.
    int maxSteps = static_cast<int>(Time::maximumDeltaTime / Time::fixedDeltaTime) + 1;
    float frameDelta = Time::deltaTime;
    Time::deltaTime = Time::fixedDeltaTime;
    Time::inFixedStep = true;
    for (int step = 0; step < maxSteps && s.fixedAccumulator + 1e-9 >= Time::fixedDeltaTime;
         ++step) {
        s.fixedAccumulator -= Time::fixedDeltaTime;
        Time::fixedTime += Time::fixedDeltaTime;
        ++Time::fixedStepCount;
        lists.Run(detail::ComponentLists::kFixedUpdate);
        detail::PhysicsStep();
        detail::ResumeRoutines(detail::WaitKind::FixedStep);
    }
    if (s.fixedAccumulator > Time::fixedDeltaTime) s.fixedAccumulator = 0;
    Time::inFixedStep = false;
    Time::deltaTime = frameDelta;
}

}  // namespace

void RunFrame(double realSeconds) {
    auto& lists = detail::ComponentLists::Get();
    LoopState& s = Loop();

    // 1. Platform events: input, focus (app pause/resume) and quit, before anything reads them.
    detail::BeginInputFrame();
    if (s.platform) s.platform->PollEvents();
    AdvanceTime(realSeconds);
    DeliverAppEvents();

    // Components enabled since the last frame get Start before their first step of any kind.
    lists.RunPendingStarts();

    // 2. Fixed steps on scaled time: FixedUpdate, physics (movers, triggers), fixed waits.
    RunFixedSteps();

    // 3. Finished asset loads and UI pointer events reach their listeners, then Update, then
    //    the routines whose wait is over: a routine sees what this frame's Update produced.
    detail::DeliverAssetLoads();
    detail::DispatchUIEvents();
    lists.RunPendingStarts();
    lists.Run(detail::ComponentLists::kUpdate);
    detail::ResumeRoutines(detail::WaitKind::NextFrame);  // time, frame and condition waits

    // 4-5. Tweens, then animators: an animated rig node ends the frame in its clip's pose.
    //      Particles and audio voices follow, on the frame's final time.
    detail::UpdateTweens();
    detail::UpdateAnimators();
    detail::UpdateParticles();
    detail::UpdateAudio();

    // 6. LateUpdate sees final poses (cameras follow here).
    lists.Run(detail::ComponentLists::kLateUpdate);

    // 7. Render the scene, then the UI canvas. Headless runs have no renderer.
    if (s.render) s.render->RenderFrame();

    // 8. End-of-frame routines, deferred destruction, then scene activation, which must not
    //    happen while anything above still walks the old scene.
    detail::ResumeRoutines(detail::WaitKind::EndOfFrame);
    detail::DestroyQueue::Get().Flush();
    SceneManager::UpdateLoads();
    detail::SavePrefsIfDirty();

    if (s.quitRequested && !s.quitAnnounced) {
        s.quitAnnounced = true;
        ForEachComponent([](Component& c) { c.OnApplicationQuit(); });
        Application::quitting.Invoke();
        detail::SavePrefsIfDirty();
    }
}

void Init() {
    Shutdown();
    Time::Reset();
    detail::ResetInput();
    LoopState& s = Loop();
    s.fixedAccumulator = 0;
    s.quitRequested = false;
    s.quitAnnounced = false;
    s.pendingPauses.clear();
    s.pendingWindowFocus.clear();
    Application::isFocused = true;
    Application::isPlaying = true;
}

void Shutdown() {
    // Routines first: their frames may hold references into scene objects.
    detail::ShutdownRoutines();
    SceneManager::Shutdown();
    detail::DestroyQueue::Get().Flush();
    detail::ComponentLists::Get().Clear();
    detail::ShutdownTweens();
    detail::ShutdownAssets();
    detail::ShutdownAudio();
    Application::focusChanged.Clear();
    Application::windowFocusChanged.Clear();
    Application::quitting.Clear();
}

void SetPlatformBackend(PlatformBackend* backend) {
    Loop().platform = backend;
}
void SetRenderBackend(RenderBackend* backend) {
    Loop().render = backend;
}

void Application::Quit() {
    Loop().quitRequested = true;
}
bool Application::QuitRequested() {
    return Loop().quitRequested;
}
void Application::SendPause(bool paused) {
    Loop().pendingPauses.push_back(paused);
}
void Application::SendWindowFocus(bool focused) {
    Loop().pendingWindowFocus.push_back(focused);
}

void VirtualClock::Step(double seconds) {
    now_ += seconds;
    RunFrame(seconds);
}

void Time::Reset() {
    deltaTime = 0;
    unscaledDeltaTime = 0;
    time = 0;
    unscaledTime = 0;
    realtimeSinceStartup = 0;
    fixedTime = 0;
    fixedDeltaTime = 0.02f;
    timeScale = 1;
    maximumDeltaTime = 1.0f / 3.0f;
    frameCount = 0;
    fixedStepCount = 0;
    targetFrameRate = 60;
    inFixedStep = false;
    TimeHolds::Reset();
}

}  // namespace engine
