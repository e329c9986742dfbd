// Particle effects simulated on the CPU: a ParticleSystem emits particles by rate and bursts
// from a shape, moves them under gravity, and fades their size and colour over their life. The
// renderer draws every system of ParticleSystem::All() as camera-facing quads.
//
// Systems step once per frame after the animators, on scaled time (a paused game freezes its
// effects). Random draws come from engine::Random, so a seeded run emits the same particles.
//
// Prefabs carry systems as {"type": "ParticleSystem", ...} with any of these members (ranges
// are a number or [min, max], colours [r, g, b, a], vectors [x, y, z]):
//   "duration", "looping", "playOnAwake", "startLifetime", "startSpeed", "startSize",
//   "startColor", "gravityModifier", "rateOverTime", "bursts": [{"time": t, "count": n}],
//   "shape": "sphere" | "cone" | "box", "radius", "angle", "boxSize",
//   "simulationSpace": "local" | "world", "maxParticles" (0 to 100000),
//   "sizeOverLifetime": [start, end], "colorOverLifetime": [[r, g, b, a], [r, g, b, a]].
#pragma once

#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

// [SECTION] Settings

// A value drawn uniformly from [min, max] for each particle.
struct FloatRange {
    float min = 0, max = 0;
};

struct ParticleBurst {
    float time = 0;  // seconds into each cycle
    int count = 0;
};

// Where particles start and which way they fly, in the system's local space.
enum class ParticleShape {
    Sphere,  // anywhere inside `radius`, flying straight out from the centre
    Cone,    // from a disc of `radius` across local up (+Y), spreading up to `angle` from up
    Box,     // anywhere inside `boxSize` (centred), flying up
};

enum class SimulationSpace {
    Local,  // particles move with the system's transform
    World,  // particles stay where they were emitted
};

// Start-to-end multipliers over a particle's life, linear in between.
struct SizeOverLifetime {
    float start = 1, end = 1;
};
struct ColorOverLifetime {
    Color start = Color::White(), end = Color::White();
};

// [SECTION] Particle

struct Particle {
    Vec3 position;  // in simulation space: the system's local space or world space
    Vec3 velocity;  // units per second, same space
    float startSize = 1;
    float size = 1;  // startSize scaled by sizeOverLifetime
    Color startColor;
    Color color;  // startColor multiplied by colorOverLifetime
    float age = 0;
    float lifetime = 1;
};

// [SECTION] ParticleSystem

class ParticleSystem : public Component {
  public:
    ~ParticleSystem() override;

    // Every system runs at this fraction of the game clock (the player's reduced motion: 0.5,
    // so confetti and sparkles drift at half speed).
    static inline float motionScale = 1;

    float duration = 5;  // seconds of one emission cycle (at least 0.05)
    bool looping = true;
    // Play() when the system first starts and whenever it is enabled after that.
    bool playOnAwake = true;
    FloatRange startLifetime{5, 5};
    FloatRange startSpeed{5, 5};
    FloatRange startSize{1, 1};
    Color startColor = Color::White();
    float gravityModifier = 0;  // multiples of 9.81 units/s² straight down in world space
    float rateOverTime = 10;    // particles per second while emitting
    std::vector<ParticleBurst> bursts;
    ParticleShape shape = ParticleShape::Cone;
    float radius = 1;
    float angle = 25;  // degrees
    Vec3 boxSize = Vec3::One();
    SimulationSpace simulationSpace = SimulationSpace::Local;
    int maxParticles = 1000;  // emission beyond this many live particles is dropped
    SizeOverLifetime sizeOverLifetime;
    ColorOverLifetime colorOverLifetime;

    // Starts a new emission cycle at time 0; does nothing while emitting. Live particles stay.
    void Play();
    // Ends emission; live particles fly on to the end of their lives unless `clear`.
    void Stop(bool clear = false);
    // Removes every live particle.
    void Clear();

    // From Play() until emission has ended (Stop, or the cycle of a non-looping system ran out)
    // and the last particle has died.
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return emitting_; }
    // Seconds into the current emission cycle.
    float time() const { return time_; }
    const std::vector<Particle>& particles() const { return particles_; }

    // Advances the system by `seconds`: particles age, move and die, then new ones are emitted.
    // The frame loop calls it for every enabled system with the frame's scaled time.
    void Simulate(float seconds);

    // The enabled systems, for the frame loop and the renderer.
    static const std::vector<ParticleSystem*>& All();

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    // The copy has the settings and no particles; it plays when it starts, if playOnAwake.
    Component* CopyTo(GameObject& target) const override;

  private:
    void Emit(int count);

    std::vector<Particle> particles_;
    float time_ = 0;
    double pendingEmission_ = 0;  // fractional particles owed by rateOverTime
    bool playing_ = false;
    bool emitting_ = false;
    bool started_ = false;
};

}  // namespace engine
