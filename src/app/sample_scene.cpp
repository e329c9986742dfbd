/*
 * Builds a small scene whose components add to one file-wide tally as they run, which is printed
 * at the end. Registering only stores the builder under its index; the objects are made when it
 * runs, so print after the scene has played.
 */
#include "app/sample_scene.h"

#include <cstdio>

#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"

namespace app {

namespace {

// Nothing resets these, so a second load of the scene adds to the counts, while walked is
// overwritten each frame.
struct Summary {
    int updates = 0;
    int fixedUpdates = 0;
    int rounds = 0;
    int destroyed = 0;
    float walked = 0;
} gSummary;

// Walks down the runway at a steady pace.
struct Walker : engine::Component {
    float speed = 1.5f;
    void Update() override {
        ++gSummary.updates;
        // Scaling by the frame's time keeps the pace independent of frame rate: at speed 1.5, a
        // 0.02 s frame adds 0.03.
        transform().localPosition.z += speed * engine::Time::deltaTime;
        gSummary.walked = transform().localPosition.z;
    }
    void FixedUpdate() override { ++gSummary.fixedUpdates; }
};

// Opens a choosing round every half second; each round drops one spectator.
struct RoundPacer : engine::Component {
    void Start() override { StartRoutine(Rounds()); }
    engine::Routine Rounds() {
        for (int round = 1; round <= 6; ++round) {
            co_await engine::Wait(0.5f);
            ++gSummary.rounds;
            // Six rounds meet four spectators, so once none is found a round still counts but
            // destroys nothing.
            if (auto* spectator = engine::GameObject::Find("Spectator")) {
                engine::Destroy(spectator);
                ++gSummary.destroyed;
            }
        }
    }
};

}  // namespace

void RegisterSampleScene(int buildIndex) {
    engine::SceneManager::AddScene(buildIndex, "Sample", [](engine::Scene&) {
        auto* walker = engine::GameObject::Create("Walker");
        walker->AddComponent<Walker>()->speed = engine::Random::Range(1.0f, 2.0f);
        engine::GameObject::Create("Pacer")->AddComponent<RoundPacer>();
        for (int i = 0; i < 4; ++i)
            engine::GameObject::Create("Spectator");
    });
}

void PrintSampleSummary() {
    // printf does not convert its arguments, so the casts make the counters match %lld.
    std::printf(
        "sample scene: %lld frames, %lld fixed steps, %d updates, %d fixed updates, "
        "%d rounds, %d spectators destroyed, walker at z=%.2f after %.2f s\n",
        static_cast<long long>(engine::Time::frameCount),
        static_cast<long long>(engine::Time::fixedStepCount), gSummary.updates,
        gSummary.fixedUpdates, gSummary.rounds, gSummary.destroyed, gSummary.walked,
        engine::Time::time);
}

}  // namespace app
