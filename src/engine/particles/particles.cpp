#include "engine/particles/particles.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string_view>

#include "engine/assets/prefab.h"
#include "engine/core/frame_hooks.h"
#include "engine/core/json_fields.h"
#include "engine/core/random.h"
#include "engine/core/time.h"

namespace engine {

// A burst of a system's "bursts": {"time": seconds, "count": n}, both required. Beside
// ParticleBurst, where the field reader finds it.
static void ReadFields(const FieldReader& r, ParticleBurst& out) {
    r.FieldRequired("time", out.time);
    r.FieldRequired("count", out.count);
}

namespace {

constexpr float kGravity = 9.81f;
constexpr float kMinDuration = 0.05f;

std::vector<ParticleSystem*>& Registry() {
    static std::vector<ParticleSystem*> systems;
    return systems;
}

Color Multiply(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// A random unit vector, uniform over the sphere.
Vec3 RandomDirection() {
    float z = Random::Range(-1.0f, 1.0f);
    float phi = Random::Range(0.0f, 2 * kPi);
    float r = std::sqrt(std::max(0.0f, 1 - z * z));
    return {r * std::cos(phi), z, r * std::sin(phi)};
}

// [SECTION] Prefab fields
//
// Reading rule: a system entry with a field that does not read is not kept (a prefab skips the
// component, a layout refuses its file; prefab.h), and each bad field is named by its path.
// What is kept can run: every number is a finite float and maxParticles is bounded.

// A number or [min, max].
void ReadRange(const FieldReader& r, std::string_view key, FloatRange& out) {
    if (!r.Has(key)) return;
    FieldReader value = r.Member(key);
    float range[2];
    if (value.value().is_number()) {
        if (value.Value(range[0])) out = {range[0], range[0]};
    } else if (value.ValueNumbers(range, 2, "a number or [min, max]")) {
        out = {range[0], range[1]};
    }
}

void ReadColor(const FieldReader& value, Color& out) {
    float rgba[4];
    if (value.ValueNumbers(rgba, 4, "[r, g, b, a]")) out = {rgba[0], rgba[1], rgba[2], rgba[3]};
}

void ReadParticleSystem(ParticleSystem& ps, const FieldReader& r) {
    static constexpr NamedValue<ParticleShape> kShapes[] = {{"sphere", ParticleShape::Sphere},
                                                            {"cone", ParticleShape::Cone},
                                                            {"box", ParticleShape::Box}};
    static constexpr NamedValue<SimulationSpace> kSpaces[] = {{"local", SimulationSpace::Local},
                                                              {"world", SimulationSpace::World}};
    // The particle list grows to this many, so a huge value in a file must not pass.
    constexpr int kMaxParticlesLimit = 100000;

    r.Field("duration", ps.duration);
    r.Field("looping", ps.looping);
    r.Field("playOnAwake", ps.playOnAwake);
    ReadRange(r, "startLifetime", ps.startLifetime);
    ReadRange(r, "startSpeed", ps.startSpeed);
    ReadRange(r, "startSize", ps.startSize);
    if (r.Has("startColor")) ReadColor(r.Member("startColor"), ps.startColor);
    r.Field("gravityModifier", ps.gravityModifier);
    r.Field("rateOverTime", ps.rateOverTime);
    r.Field("bursts", ps.bursts);
    r.FieldNamed("shape", ps.shape, kShapes);
    r.Field("radius", ps.radius);
    r.Field("angle", ps.angle);
    r.Field("boxSize", ps.boxSize);
    r.FieldNamed("simulationSpace", ps.simulationSpace, kSpaces);
    r.Field("maxParticles", ps.maxParticles, 0, kMaxParticlesLimit);
    FloatRange size{ps.sizeOverLifetime.start, ps.sizeOverLifetime.end};
    ReadRange(r, "sizeOverLifetime", size);
    ps.sizeOverLifetime = {size.min, size.max};
    if (r.Has("colorOverLifetime")) {
        FieldReader colors = r.Member("colorOverLifetime");
        if (colors.size() == 2) {
            ReadColor(colors.Entry(0), ps.colorOverLifetime.start);
            ReadColor(colors.Entry(1), ps.colorOverLifetime.end);
        } else {
            colors.Expected("[[r, g, b, a], [r, g, b, a]]");
        }
    }
}

// Registered before main. Every program that runs the frame loop links this file (engine.cpp
// calls UpdateParticles below), so prefabs can always carry particle systems.
struct RegisterParticleReader {
    RegisterParticleReader() {
        RegisterComponent<ParticleSystem>("ParticleSystem", ReadParticleSystem);
    }
} registerParticleReader;

}  // namespace

// [SECTION] ParticleSystem

ParticleSystem::~ParticleSystem() {
    // A scene torn down without callbacks must not leave the renderer a dangling system.
    std::erase(Registry(), this);
}

Component* ParticleSystem::CopyTo(GameObject& target) const {
    auto* copy = target.AddComponent<ParticleSystem>();
    copy->duration = duration;
    copy->looping = looping;
    copy->playOnAwake = playOnAwake;
    copy->startLifetime = startLifetime;
    copy->startSpeed = startSpeed;
    copy->startSize = startSize;
    copy->startColor = startColor;
    copy->gravityModifier = gravityModifier;
    copy->rateOverTime = rateOverTime;
    copy->bursts = bursts;
    copy->shape = shape;
    copy->radius = radius;
    copy->angle = angle;
    copy->boxSize = boxSize;
    copy->simulationSpace = simulationSpace;
    copy->maxParticles = maxParticles;
    copy->sizeOverLifetime = sizeOverLifetime;
    copy->colorOverLifetime = colorOverLifetime;
    return copy;
}

void ParticleSystem::Play() {
    if (emitting_) return;
    time_ = 0;
    pendingEmission_ = 0;
    emitting_ = true;
    playing_ = true;
}

void ParticleSystem::Stop(bool clear) {
    emitting_ = false;
    if (clear) particles_.clear();
    if (particles_.empty()) playing_ = false;
}

void ParticleSystem::Clear() {
    particles_.clear();
    if (!emitting_) playing_ = false;
}

void ParticleSystem::Simulate(float seconds) {
    seconds = std::max(0.0f, seconds);

    // Age, move and retire the live particles. Gravity points down in world space, whatever
    // the space the particles live in.
    Vec3 gravity{0, -kGravity * gravityModifier, 0};
    if (simulationSpace == SimulationSpace::Local) {
        gravity = Rotate(Inverse(transform().rotation()), gravity);
    }
    for (Particle& p : particles_) {
        p.age += seconds;
        p.velocity += gravity * seconds;
        p.position += p.velocity * seconds;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
    for (Particle& p : particles_) {
        float t = p.age / p.lifetime;
        p.size = p.startSize * Lerp(sizeOverLifetime.start, sizeOverLifetime.end, t);
        p.color = Multiply(p.startColor, Lerp(colorOverLifetime.start, colorOverLifetime.end, t));
    }

    // Emit over the elapsed time, cycle by cycle: a frame may cross the end of a cycle, and a
    // looping system then goes on with the next one's bursts.
    float cycle = std::max(duration, kMinDuration);
    float left = seconds;
    while (emitting_ && left > 0) {
        float step = std::min(left, cycle - time_);
        float from = time_, to = time_ + step;
        // Capped, and counted in 64 bits up to what the system holds (Emit drops the rest
        // anyway), so that a huge or infinite rate or burst count from a file cannot overflow.
        constexpr double kMostOwed = 1e9;
        pendingEmission_ =
            std::min(pendingEmission_ + double(std::max(0.0f, rateOverTime)) * step, kMostOwed);
        double whole = std::floor(pendingEmission_);
        pendingEmission_ -= whole;
        int64_t due = int64_t(std::min(whole, double(maxParticles)));
        for (const ParticleBurst& burst : bursts) {
            if (burst.time >= from && burst.time < to) due += std::max(0, burst.count);
        }
        Emit(int(std::min(due, int64_t(maxParticles))));
        time_ = to;
        left -= step;
        if (time_ >= cycle) {
            if (looping) {
                time_ = 0;
            } else {
                time_ = cycle;
                emitting_ = false;
            }
        }
    }
    if (!emitting_ && particles_.empty()) playing_ = false;
}

void ParticleSystem::Emit(int count) {
    count = std::min(count, maxParticles - int(particles_.size()));
    float r = std::abs(radius);
    float cone = Clamp(angle, 0, 90) * kDeg2Rad;
    for (int i = 0; i < count; ++i) {
        Particle p;
        p.lifetime = Random::Range(startLifetime.min, startLifetime.max);
        float speed = Random::Range(startSpeed.min, startSpeed.max);
        p.startSize = Random::Range(startSize.min, startSize.max);
        p.startColor = startColor;
        Vec3 direction = Vec3::Up();
        switch (shape) {
            case ParticleShape::Sphere:
                direction = RandomDirection();
                p.position = direction * (r * std::cbrt(Random::Value()));
                break;
            case ParticleShape::Cone: {
                // Farther out on the disc means tilted farther from up, as a cone's rim is.
                float phi = Random::Range(0.0f, 2 * kPi);
                float out = std::sqrt(Random::Value());
                Vec3 radial{std::cos(phi), 0, std::sin(phi)};
                p.position = radial * (r * out);
                float tilt = cone * out;
                direction = radial * std::sin(tilt) + Vec3::Up() * std::cos(tilt);
                break;
            }
            case ParticleShape::Box:
                p.position = {Random::Range(-0.5f, 0.5f) * boxSize.x,
                              Random::Range(-0.5f, 0.5f) * boxSize.y,
                              Random::Range(-0.5f, 0.5f) * boxSize.z};
                break;
        }
        p.velocity = direction * speed;
        if (simulationSpace == SimulationSpace::World) {
            p.position = transform().TransformPoint(p.position);
            p.velocity = Rotate(transform().rotation(), p.velocity);
        }
        p.size = p.startSize * sizeOverLifetime.start;
        p.color = Multiply(p.startColor, colorOverLifetime.start);
        particles_.push_back(p);
    }
}

const std::vector<ParticleSystem*>& ParticleSystem::All() {
    return Registry();
}

void ParticleSystem::OnEnable() {
    Registry().push_back(this);
    if (started_ && playOnAwake) Play();
}

void ParticleSystem::Start() {
    started_ = true;
    if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
    std::erase(Registry(), this);
}

// [SECTION] Frame hook

namespace detail {

// After the animators: emission follows the pose this frame ended in. Simulation calls no
// game code, so the registry cannot change during the walk.
void UpdateParticles() {
    for (ParticleSystem* system : Registry())
        system->Simulate(Time::deltaTime * ParticleSystem::motionScale);
}

}  // namespace detail

}  // namespace engine
