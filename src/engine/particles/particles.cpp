#include "engine/particles/particles.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "engine/assets/prefab.h"
#include "engine/core/frame_hooks.h"
#include "engine/core/random.h"
#include "engine/core/str.h"
#include "engine/core/time.h"

namespace engine {

namespace {

using nlohmann::json;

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

// The prefab builder catches what a reader throws and warns with its message, keeping the
// values read so far; the json accessors throw the same way on a wrong type.
[[noreturn]] void Bad(const char* key, const char* expected) {
    throw std::invalid_argument(Str('"', key, "\": expected ", expected));
}

float Number(const json& j, const char* key) {
    if (!j.is_number()) Bad(key, "a number");
    return j.get<float>();
}

FloatRange ReadRange(const json& j, const char* key) {
    if (j.is_number()) return {j.get<float>(), j.get<float>()};
    if (!j.is_array() || j.size() != 2) Bad(key, "a number or [min, max]");
    return {Number(j[0], key), Number(j[1], key)};
}

Vec3 ReadVec3(const json& j, const char* key) {
    if (!j.is_array() || j.size() != 3) Bad(key, "[x, y, z]");
    return {Number(j[0], key), Number(j[1], key), Number(j[2], key)};
}

Color ReadColor(const json& j, const char* key) {
    if (!j.is_array() || j.size() != 4) Bad(key, "[r, g, b, a]");
    return {Number(j[0], key), Number(j[1], key), Number(j[2], key), Number(j[3], key)};
}

template <class Fn>
void Field(const json& fields, const char* key, Fn&& read) {
    if (auto it = fields.find(key); it != fields.end()) read(*it, key);
}

void ReadParticleSystem(ParticleSystem& ps, const json& f) {
    auto number = [](float& out) {
        return [&out](const json& j, const char* k) { out = Number(j, k); };
    };
    auto flag = [](bool& out) {
        return [&out](const json& j, const char* k) {
            if (!j.is_boolean()) Bad(k, "true or false");
            out = j.get<bool>();
        };
    };
    auto range = [](FloatRange& out) {
        return [&out](const json& j, const char* k) { out = ReadRange(j, k); };
    };
    Field(f, "duration", number(ps.duration));
    Field(f, "looping", flag(ps.looping));
    Field(f, "playOnAwake", flag(ps.playOnAwake));
    Field(f, "startLifetime", range(ps.startLifetime));
    Field(f, "startSpeed", range(ps.startSpeed));
    Field(f, "startSize", range(ps.startSize));
    Field(f, "startColor",
          [&ps](const json& j, const char* k) { ps.startColor = ReadColor(j, k); });
    Field(f, "gravityModifier", number(ps.gravityModifier));
    Field(f, "rateOverTime", number(ps.rateOverTime));
    Field(f, "bursts", [&ps](const json& j, const char* k) {
        if (!j.is_array()) Bad(k, "an array of {\"time\", \"count\"}");
        ps.bursts.clear();
        for (const json& b : j) {
            if (!b.is_object() || !b.contains("time") || !b.contains("count") ||
                !b["count"].is_number_integer()) {
                Bad(k, "an array of {\"time\": seconds, \"count\": whole number}");
            }
            ps.bursts.push_back({Number(b["time"], k), b["count"].get<int>()});
        }
    });
    Field(f, "shape", [&ps](const json& j, const char* k) {
        std::string name = j.is_string() ? j.get<std::string>() : "";
        if (name == "sphere") {
            ps.shape = ParticleShape::Sphere;
        } else if (name == "cone") {
            ps.shape = ParticleShape::Cone;
        } else if (name == "box") {
            ps.shape = ParticleShape::Box;
        } else {
            Bad(k, "\"sphere\", \"cone\" or \"box\"");
        }
    });
    Field(f, "radius", number(ps.radius));
    Field(f, "angle", number(ps.angle));
    Field(f, "boxSize", [&ps](const json& j, const char* k) { ps.boxSize = ReadVec3(j, k); });
    Field(f, "simulationSpace", [&ps](const json& j, const char* k) {
        std::string name = j.is_string() ? j.get<std::string>() : "";
        if (name == "local") {
            ps.simulationSpace = SimulationSpace::Local;
        } else if (name == "world") {
            ps.simulationSpace = SimulationSpace::World;
        } else {
            Bad(k, "\"local\" or \"world\"");
        }
    });
    // Bounded: the particle list grows to this many, so a huge value in a file must not pass.
    Field(f, "maxParticles", [&ps](const json& j, const char* k) {
        constexpr int64_t kLimit = 100000;
        if (!j.is_number_integer() || j.get<int64_t>() < 0 || j.get<int64_t>() > kLimit) {
            Bad(k, "a whole number from 0 to 100000");
        }
        ps.maxParticles = j.get<int>();
    });
    Field(f, "sizeOverLifetime", [&ps](const json& j, const char* k) {
        FloatRange r = ReadRange(j, k);
        ps.sizeOverLifetime = {r.min, r.max};
    });
    Field(f, "colorOverLifetime", [&ps](const json& j, const char* k) {
        if (!j.is_array() || j.size() != 2) Bad(k, "[[r, g, b, a], [r, g, b, a]]");
        ps.colorOverLifetime = {ReadColor(j[0], k), ReadColor(j[1], k)};
    });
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
        system->Simulate(Time::deltaTime);
}

}  // namespace detail

}  // namespace engine
