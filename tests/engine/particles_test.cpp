/*
 * Checks particle systems by running them on the harness clock and reading back their live
 * particles: how many there are, how old, where, how fast and in what colour. Most tests build a
 * quiet system through the fixture, set the fields they are about, call Play, and let frames pass
 * before counting. Because particles in that setup outlive the runs unless a test shortens their
 * life, the live count equals the number emitted. The closing tests build systems from prefab JSON
 * instead, and check that values outside the accepted ones are reported. Motion scale and time
 * scale are static, so changing them affects every system at once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/assets/prefab.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/particles/particles.h"
#include "engine/testing/harness.h"

namespace engine {
namespace {

using nlohmann::json;

class ParticlesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        h.Boot([](Scene&) {});
    }

    // A system that emits only what a test asks for: no rate, long-lived particles at rest.
    ParticleSystem* MakeSystem(std::vector<ParticleBurst> bursts = {}) {
        // The fields can be set after AddComponent because a system starts itself in its first
        // frame, not while it is being added. Switching playOnAwake off here is therefore still in
        // time.
        auto* ps = GameObject::Create("Effect")->AddComponent<ParticleSystem>();
        ps->playOnAwake = false;
        ps->rateOverTime = 0;
        ps->startLifetime = {10, 10};
        ps->startSpeed = {0, 0};
        ps->shape = ParticleShape::Sphere;
        // A zero radius puts each particle exactly at the system's origin, so tests can predict
        // positions.
        ps->radius = 0;
        ps->bursts = std::move(bursts);
        return ps;
    }
    // Cast to int so that comparisons with plain int literals do not mix signed and unsigned.
    int Count(const ParticleSystem* ps) const { return int(ps->particles().size()); }

    engine::testing::Harness h;
};

TEST_F(ParticlesTest, BurstsEmitExactlyTheirCount) {
    struct Case {
        float duration;
        bool looping;
        std::vector<ParticleBurst> bursts;
        double runFor;
        int expected;
    };
    // With bursts of 5 at 0 s and 7 at 0.5 s, a run of 0.25 s has seen the first alone, giving 5,
    // and a run of 1 s has seen both, giving 12. The last two cases differ in looping alone: 12
    // against 4.
    const Case cases[] = {
        {5, false, {{0, 1}}, 0.1, 1},
        {5, false, {{0, 30}}, 2, 30},
        {5, false, {{0, 5}, {0.5f, 7}}, 0.25, 5},
        {5, false, {{0, 5}, {0.5f, 7}}, 1, 12},
        {1, true, {{0, 4}}, 2.5, 12},  // one burst per cycle: at 0, 1 and 2 s
        {1, false, {{0, 4}}, 2.5, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.bursts.size() << " bursts over " << c.runFor);
        ParticleSystem* ps = MakeSystem(c.bursts);
        ps->duration = c.duration;
        ps->looping = c.looping;
        ps->Play();
        h.RunFor(c.runFor);
        EXPECT_EQ(Count(ps), c.expected);
        DestroyImmediate(&ps->gameObject());
    }
}

// Lifetimes are drawn between 0.5 and 1 s, so the test looks at three moments: before any can end,
// while some have ended, and after the longest possible one.
TEST_F(ParticlesTest, ParticlesDieAtTheEndOfTheirLifetime) {
    ParticleSystem* ps = MakeSystem({{0, 50}});
    ps->startLifetime = {0.5f, 1.0f};
    // A short duration without looping makes sure the burst is not repeated while the particles
    // are being counted.
    ps->duration = 0.1f;
    ps->looping = false;
    ps->Play();
    h.Step();
    ASSERT_EQ(Count(ps), 50);
    for (const Particle& p : ps->particles()) {
        EXPECT_GE(p.lifetime, 0.5f);
        EXPECT_LE(p.lifetime, 1.0f);
    }
    h.RunFor(0.45);
    EXPECT_EQ(Count(ps), 50);
    // At about 0.75 s roughly half of the lifetimes are over. The checks ask for some dead and
    // some alive, since the exact number depends on the random draw.
    h.RunFor(0.3);
    EXPECT_GT(Count(ps), 0);
    EXPECT_LT(Count(ps), 50);
    for (const Particle& p : ps->particles())
        EXPECT_LT(p.age, p.lifetime);
    // Emission ended at 0.1 s, but a system counts as playing for as long as it has live
    // particles.
    EXPECT_TRUE(ps->isPlaying());
    h.RunFor(0.3);
    EXPECT_EQ(Count(ps), 0);
    EXPECT_FALSE(ps->isPlaying());
}

TEST_F(ParticlesTest, RateOverTimeEmitsRatePerSecond) {
    for (float rate : {10.0f, 60.0f, 250.0f}) {
        SCOPED_TRACE(rate);
        ParticleSystem* ps = MakeSystem();
        ps->rateOverTime = rate;
        ps->Play();
        h.RunFor(1);
        // Particles live 10 s here, so none has died after one second and the count is the rate.
        // The margin of 1 covers a fraction of a particle still due when the run ends.
        EXPECT_NEAR(Count(ps), rate, 1);
        DestroyImmediate(&ps->gameObject());
    }
}

TEST_F(ParticlesTest, ReducedMotionRunsEverySystemAtItsFractionOfTheClock) {
    ParticleSystem* ps = MakeSystem();
    ps->rateOverTime = 60;
    ps->startSpeed = {2, 2};
    ps->Play();
    // Static, so it slows every system. It is put back to 1 right after the run, before any check,
    // so that later tests run at full speed.
    ParticleSystem::motionScale = 0.5f;
    h.RunFor(1);
    ParticleSystem::motionScale = 1;
    // One second at half speed is 0.5 s of system time: 60 per second gives 30 particles, and the
    // oldest, at speed 2, has flown about 1 unit.
    EXPECT_NEAR(ps->time(), 0.5f, 0.02f);
    EXPECT_NEAR(Count(ps), 30, 1);
    // The oldest particle has flown half as far as a second at full speed takes it.
    float farthest = 0;
    for (const auto& particle : ps->particles())
        farthest = std::max(farthest, Length(particle.position - ps->transform().position()));
    EXPECT_NEAR(farthest, 1.0f, 0.06f);
}

TEST_F(ParticlesTest, MaxParticlesCapsEmission) {
    // Burst and rate both ask for more than fits. Without the cap, 100 per second living 0.3 s
    // would keep about 30 alive.
    ParticleSystem* ps = MakeSystem({{0, 100}});
    ps->maxParticles = 10;
    ps->rateOverTime = 100;
    ps->startLifetime = {0.3f, 0.3f};
    ps->Play();
    h.Step();
    EXPECT_EQ(Count(ps), 10);
    // Room made by particles dying is filled again, never beyond the cap.
    for (int frame = 0; frame < 60; ++frame) {
        h.Step();
        EXPECT_LE(Count(ps), 10);
    }
    // One below the cap is accepted, as a particle may have died and not been replaced when the
    // last frame ends.
    EXPECT_GE(Count(ps), 9);
}

TEST_F(ParticlesTest, StopEndsEmissionAndLetsLiveParticlesFinish) {
    ParticleSystem* ps = MakeSystem();
    ps->rateOverTime = 20;
    ps->startLifetime = {0.5f, 0.5f};
    ps->Play();
    h.RunFor(0.5);
    // At 20 per second and a life of 0.5 s, about 10 are alive here, so there is something left to
    // finish after Stop.
    int live = Count(ps);
    ASSERT_GT(live, 5);
    ps->Stop();
    // The two states part here: emission is over at once, while playing lasts until the last
    // particle has died.
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->isPlaying());
    h.Step();
    EXPECT_LE(Count(ps), live);
    EXPECT_GT(Count(ps), 0);
    // Longer than a full lifetime, so even a particle emitted just before Stop is gone.
    h.RunFor(0.55);
    EXPECT_EQ(Count(ps), 0);
    EXPECT_FALSE(ps->isPlaying());

    // Play starts again; Stop(true) clears at once.
    ps->Play();
    h.RunFor(0.2);
    EXPECT_GT(Count(ps), 0);
    ps->Stop(true);
    EXPECT_EQ(Count(ps), 0);
    EXPECT_FALSE(ps->isPlaying());

    // A non-looping system stops emitting by itself at the end of its duration.
    ps->looping = false;
    ps->duration = 0.3f;
    ps->Play();
    h.RunFor(0.35);
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->isPlaying());
    // 20 per second for 0.3 s gives 6, and none has reached its 0.5 s lifetime yet.
    EXPECT_NEAR(Count(ps), 6, 1);
}

TEST_F(ParticlesTest, GravityPullsDownInWorldSpace) {
    struct Case {
        float modifier;
        Vec3 rotation;  // of the system, Euler degrees
        SimulationSpace space;
    };
    // The turned systems are the telling cases. Gravity applied along the system's own axes would
    // push the upside-down one's particle up and the sideways one's along x.
    const Case cases[] = {
        {0, {0, 0, 0}, SimulationSpace::Local},
        {1, {0, 0, 0}, SimulationSpace::Local},
        {2, {0, 0, 0}, SimulationSpace::World},
        {1, {180, 0, 0}, SimulationSpace::Local},  // upside down: gravity still pulls down
        {1, {0, 0, 90}, SimulationSpace::World},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.modifier << " at " << c.rotation.x << "," << c.rotation.z);
        ParticleSystem* ps = MakeSystem({{0, 1}});
        ps->gravityModifier = c.modifier;
        ps->simulationSpace = c.space;
        ps->transform().localPosition = {0, 10, 0};
        ps->transform().SetLocalEulerAngles(c.rotation);
        ps->Play();
        h.Step();  // emitted at rest
        h.RunFor(1);
        ASSERT_EQ(Count(ps), 1);
        const Particle& p = ps->particles()[0];
        // Local particles are stored in the system's frame, so the position goes through the full
        // transform. The velocity is only rotated, because a direction must not pick up the
        // system's position.
        Vec3 world = c.space == SimulationSpace::Local ? ps->transform().TransformPoint(p.position)
                                                       : p.position;
        Vec3 worldVelocity = c.space == SimulationSpace::Local
                                 ? Rotate(ps->transform().rotation(), p.velocity)
                                 : p.velocity;
        // Uses the particle's own age rather than the time run, since the frame that emitted it
        // need not have aged it. At modifier 2 and age 1 s the expected speed is -19.62.
        EXPECT_NEAR(worldVelocity.y, -9.81f * c.modifier * p.age, 1e-3);
        EXPECT_NEAR(worldVelocity.x, 0, 1e-3);
        EXPECT_NEAR(worldVelocity.z, 0, 1e-3);
        // The formula is exact while the simulation moves in frames, and the gap between them
        // grows with the pull, so the tolerance is scaled by the modifier. With modifier 0 it
        // shrinks to 0.001 around the starting height of 10.
        EXPECT_NEAR(world.y, 10 - 9.81f * c.modifier * p.age * p.age / 2, 0.1f * c.modifier + 1e-3);
        DestroyImmediate(&ps->gameObject());
    }
}

TEST_F(ParticlesTest, SimulationSpaceDecidesWhetherParticlesFollowTheSystem) {
    for (SimulationSpace space : {SimulationSpace::Local, SimulationSpace::World}) {
        SCOPED_TRACE(space == SimulationSpace::Local ? "local" : "world");
        ParticleSystem* ps = MakeSystem({{0, 1}});
        ps->simulationSpace = space;
        ps->transform().localPosition = {10, 0, 0};
        ps->Play();
        h.Step();
        // The system moves after the particle was emitted at (10, 0, 0). A local particle goes
        // along to (0, 5, 0); a world particle stays behind.
        ps->transform().localPosition = {0, 5, 0};
        h.Step();
        ASSERT_EQ(Count(ps), 1);
        Vec3 p = ps->particles()[0].position;
        Vec3 world = space == SimulationSpace::Local ? ps->transform().TransformPoint(p) : p;
        EXPECT_EQ(world, (space == SimulationSpace::Local ? Vec3{0, 5, 0} : Vec3{10, 0, 0}));
        DestroyImmediate(&ps->gameObject());
    }
}

TEST_F(ParticlesTest, ShapesEmitInsideTheirBoundsAndFlyTheirWay) {
    for (ParticleShape shape : {ParticleShape::Sphere, ParticleShape::Cone, ParticleShape::Box}) {
        SCOPED_TRACE(int(shape));
        ParticleSystem* ps = MakeSystem({{0, 300}});
        ps->shape = shape;
        ps->radius = 2;
        ps->angle = 30;
        // These are full lengths, so the box spans half of each on either side of the centre: 1, 2
        // and 3.
        ps->boxSize = {2, 4, 6};
        ps->startSpeed = {1, 1};
        ps->Play();
        h.Step();
        ASSERT_EQ(Count(ps), 300);
        float farthest = 0;
        for (const Particle& p : ps->particles()) {
            Vec3 pos = p.position;
            EXPECT_NEAR(Length(p.velocity), 1, 1e-4);
            if (shape == ParticleShape::Sphere) {
                EXPECT_LE(Length(pos), 2 + 1e-4);
                // Straight out from the centre.
                EXPECT_NEAR(Length(Cross(pos, p.velocity)), 0, 1e-4);
                // A zero cross product also fits a particle flying straight inwards; the sign of
                // the dot product rules that out.
                EXPECT_GE(Dot(pos, p.velocity), -1e-4);
            } else if (shape == ParticleShape::Cone) {
                // Cone particles start on a flat disc. The exact zero also shows that a particle
                // does not move in the frame that emits it, as each one here flies upwards.
                EXPECT_EQ(pos.y, 0);
                EXPECT_LE(std::hypot(pos.x, pos.z), 2 + 1e-4);
                // The velocity has length 1, so its y is the cosine of the angle from straight up.
                // Rounding can lift it slightly above 1, where acos gives NaN, hence the min.
                EXPECT_LE(std::acos(std::min(1.0f, p.velocity.y)) * kRad2Deg, 30 + 1e-3);
            } else {
                EXPECT_LE(std::abs(pos.x), 1);
                EXPECT_LE(std::abs(pos.y), 2);
                EXPECT_LE(std::abs(pos.z), 3);
                EXPECT_EQ(p.velocity, Vec3::Up());
            }
            farthest = std::max(farthest, Length(pos));
        }
        EXPECT_GT(farthest, 1.5f);  // the shape is filled, not a point
        DestroyImmediate(&ps->gameObject());
    }
}

TEST_F(ParticlesTest, SizeAndColourFollowTheirLifetimeMultipliers) {
    ParticleSystem* ps = MakeSystem({{0, 1}});
    ps->startLifetime = {1, 1};
    ps->startSize = {2, 2};
    ps->startColor = {1, 0.5f, 0, 1};
    // The start values are multiplied by a factor that runs from the first entry to the second
    // over the lifetime. Red goes 1 to 0, green stays 0.5 since both its factors are 1, and blue
    // stays 0 whatever its factor.
    ps->sizeOverLifetime = {1, 0};
    ps->colorOverLifetime = {Color::White(), {0, 1, 1, 0}};
    ps->Play();
    h.Step();
    ASSERT_EQ(Count(ps), 1);
    // Straight after emission the age is still 0, so the size is the full start size.
    EXPECT_FLOAT_EQ(ps->particles()[0].size, 2);
    h.RunFor(0.5);
    // Fetched again after the run rather than kept from before it, as the particle list changes
    // while frames pass.
    const Particle& p = ps->particles()[0];
    // Taken from the particle itself, so the exact checks below do not depend on where the frames
    // fell.
    float t = p.age / p.lifetime;
    EXPECT_NEAR(t, 0.5f, 0.02f);
    EXPECT_FLOAT_EQ(p.size, 2 * (1 - t));
    EXPECT_FLOAT_EQ(p.color.r, 1 - t);
    EXPECT_FLOAT_EQ(p.color.g, 0.5f);
    EXPECT_FLOAT_EQ(p.color.b, 0);
    EXPECT_FLOAT_EQ(p.color.a, 1 - t);
}

TEST_F(ParticlesTest, OnlyEnabledSystemsAreListedAndSimulated) {
    ParticleSystem* ps = MakeSystem();
    ps->rateOverTime = 60;
    ps->Play();
    // The system is listed as soon as it is enabled, and exactly one entry also shows that no
    // other system is around.
    EXPECT_EQ(ParticleSystem::All(), std::vector<ParticleSystem*>{ps});
    h.RunFor(0.5);
    int count = Count(ps);
    ps->SetEnabled(false);
    EXPECT_TRUE(ParticleSystem::All().empty());
    h.RunFor(0.5);
    // Particles live 10 s, so an unchanged count means that nothing was emitted while the system
    // was disabled.
    EXPECT_EQ(Count(ps), count);
    // Enabled again, so the count that stays put below is owed to the stopped clock and not to the
    // component being off.
    ps->SetEnabled(true);
    Time::timeScale = 0;  // effects freeze with the game
    h.RunFor(0.5);
    EXPECT_EQ(Count(ps), count);
    DestroyImmediate(&ps->gameObject());
    EXPECT_TRUE(ParticleSystem::All().empty());
}

TEST_F(ParticlesTest, PlayOnAwakeStartsInTheFirstFrame) {
    auto* ps = GameObject::Create("Sparkle")->AddComponent<ParticleSystem>();
    ps->bursts = {{0, 3}};
    ps->rateOverTime = 0;
    // Adding the component does not start it. That leaves room to set bursts and rate first, and
    // the first frame uses them.
    EXPECT_FALSE(ps->isPlaying());
    h.Step();
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_EQ(Count(ps), 3);
}

// A file may ask for any number: a maxParticles beyond 100000 is refused, and a huge rate and
// burst still emit no more than the system holds.
TEST_F(ParticlesTest, HugeNumbersFromDataStayWithinTheCap) {
    // The json library reads a braced list as an object when each element is a pair starting with
    // a string, and as an array otherwise. The additional braces round an entry make it a list of
    // one.
    const json doc = {
        {"name", "Flood"},
        {"components",
         {{{"type", "ParticleSystem"},
           {"playOnAwake", false},
           {"startLifetime", 10},
           {"rateOverTime", 1e30},
           {"bursts", {{{"time", 0}, {"count", 2147483647}}}}}}},
        {"children",
         {{{"name", "Refused"},
           {"components", {{{"type", "ParticleSystem"}, {"maxParticles", 2000000000}}}}}}},
    };
    std::string error;
    auto prefab = Prefab::FromJson("Flood", doc, error);
    ASSERT_TRUE(prefab) << error;
    GameObject* root = Instantiate(*prefab);
    EXPECT_TRUE(h.log().Contains(LogLevel::Warning, "\"maxParticles\": expected"));
    // Whether the child ends up with a component is left open. If it has one, its limit must not
    // be the refused number.
    if (auto* refused =
            root->transform().Find("Refused")->gameObject().GetComponent<ParticleSystem>()) {
        EXPECT_LE(refused->maxParticles, 100000);
    }
    auto* ps = root->GetComponent<ParticleSystem>();
    ASSERT_TRUE(ps);
    ps->Play();
    h.Step();
    // The entry gives no maxParticles, so 1000 is the system's default. The burst count is the
    // largest 32-bit int and the rate for one frame lies far beyond it, so the request has to be
    // limited to the free room before it is added up or narrowed to an int.
    EXPECT_EQ(Count(ps), 1000);
    h.Step();
    // With no room left, a second frame must add nothing.
    EXPECT_EQ(Count(ps), 1000);
}

// Covers each form a field may take: a single number or a pair for ranges, lists for vectors and
// colours, words for shape and space.
TEST_F(ParticlesTest, PrefabsCarryParticleSystems) {
    const json doc = {
        {"name", "Firework"},
        {"components",
         {{{"type", "ParticleSystem"},
           {"duration", 2},
           {"looping", false},
           {"playOnAwake", false},
           {"startLifetime", {0.5, 1.5}},
           {"startSpeed", 3},
           {"startColor", {1, 0, 0, 1}},
           {"gravityModifier", 0.5},
           {"rateOverTime", 0},
           {"bursts", {{{"time", 0.25}, {"count", 40}}}},
           {"shape", "box"},
           {"boxSize", {1, 2, 3}},
           {"simulationSpace", "world"},
           {"maxParticles", 64},
           {"sizeOverLifetime", {1, 0}},
           {"colorOverLifetime", {{1, 1, 1, 1}, {1, 1, 1, 0}}}}}},
        {"children",
         {{{"name", "Broken"},
           {"components",
            {{{"type", "ParticleSystem"}, {"rateOverTime", 3}, {"shape", "spiral"}}}}}}},
    };
    std::string error;
    auto prefab = Prefab::FromJson("Firework", doc, error);
    ASSERT_TRUE(prefab) << error;
    GameObject* root = Instantiate(*prefab);
    auto* ps = root->GetComponent<ParticleSystem>();
    ASSERT_TRUE(ps);
    EXPECT_EQ(ps->duration, 2);
    EXPECT_FALSE(ps->looping);
    EXPECT_FALSE(ps->playOnAwake);
    // Comparing floats exactly is fine here: 0.5, 1.5 and 0.25 have exact binary forms, so reading
    // them as double and narrowing loses nothing.
    EXPECT_EQ(ps->startLifetime.min, 0.5f);
    EXPECT_EQ(ps->startLifetime.max, 1.5f);
    // A single number fills both ends of the range, so 3 means between 3 and 3.
    EXPECT_EQ(ps->startSpeed.min, 3);
    EXPECT_EQ(ps->startSpeed.max, 3);
    EXPECT_EQ(ps->startColor, (Color{1, 0, 0, 1}));
    EXPECT_EQ(ps->gravityModifier, 0.5f);
    ASSERT_EQ(ps->bursts.size(), 1u);
    EXPECT_EQ(ps->bursts[0].time, 0.25f);
    EXPECT_EQ(ps->bursts[0].count, 40);
    EXPECT_EQ(ps->shape, ParticleShape::Box);
    EXPECT_EQ(ps->boxSize, (Vec3{1, 2, 3}));
    EXPECT_EQ(ps->simulationSpace, SimulationSpace::World);
    EXPECT_EQ(ps->maxParticles, 64);
    EXPECT_EQ(ps->sizeOverLifetime.end, 0);
    EXPECT_EQ(ps->colorOverLifetime.end.a, 0);
    // The child's unknown shape is reported, while the prefab still loads and the root's system
    // keeps all its values.
    EXPECT_TRUE(h.log().Contains(LogLevel::Warning, "\"shape\": expected"));
}

}  // namespace
}  // namespace engine
