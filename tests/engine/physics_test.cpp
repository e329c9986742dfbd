#include "engine/physics/physics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/testing/harness.h"

namespace engine {
namespace {

// Writes every trigger event its object receives as "enter <tag>" / "exit <tag>".
struct TriggerLog : Component {
    std::vector<std::string> events;
    void OnTriggerEnter(Collider& other) override {
        events.push_back("enter " + other.gameObject().tag);
    }
    void OnTriggerExit(Collider& other) override {
        events.push_back("exit " + other.gameObject().tag);
    }
};

using Events = std::vector<std::string>;

class PhysicsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        harness.Boot([](Scene&) {});
    }

    CharacterMover* AddPlayer(Vec3 position) {
        GameObject* go = GameObject::Create("Player");
        go->tag = "Player";
        go->transform().SetPosition(position);
        playerLog = go->AddComponent<TriggerLog>();
        return go->AddComponent<CharacterMover>();
    }

    // A thin finish line on the ground from (-2, -2) to (2, 2): diagonal, so its axis-aligned
    // bounds cover much ground the line itself does not.
    LineTrigger* AddFinishLine() {
        GameObject* go = GameObject::Create("FinishLine");
        go->tag = "Finish";
        lineLog = go->AddComponent<TriggerLog>();
        return go->AddComponent<LineTrigger>(Vec3{-2, 0, -2}, Vec3{2, 0, 2}, 0.1f, 2.0f);
    }

    // Moves `mover` from where it is by `delta`, split evenly over `frames` frames.
    void Walk(CharacterMover* mover, Vec3 delta, int frames) {
        for (int i = 0; i < frames; ++i) {
            mover->Move(delta / static_cast<float>(frames));
            harness.Step();
        }
    }

    engine::testing::Harness harness;
    TriggerLog* playerLog = nullptr;
    TriggerLog* lineLog = nullptr;
};

// [SECTION] Triggers

TEST_F(PhysicsTest, DiagonalLineTriggerSeesEachCrossingOnceWhateverTheSpeed) {
    struct Case {
        const char* name;
        Vec3 start;
        Vec3 delta;
        int frames;
        bool crosses;
    };
    const Case cases[] = {
        {"walking across", {-3, 0, 0}, {6, 0, 0}, 120, true},
        // One Move jumps the whole line between two fixed steps.
        {"jumping across in one move", {-3, 0, 0}, {6, 0, 0}, 1, true},
        // Parallel to the line and 1.4 away from it, inside its axis-aligned bounds.
        {"walking beside it", {-2, 0, 0}, {2, 0, 2}, 60, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        harness.Boot([](Scene&) {});
        AddFinishLine();
        CharacterMover* player = AddPlayer(c.start);
        harness.Step();
        Walk(player, c.delta, c.frames);
        harness.RunFor(0.2);
        EXPECT_EQ(lineLog->events, c.crosses ? Events({"enter Player", "exit Player"}) : Events{});
        EXPECT_EQ(playerLog->events,
                  c.crosses ? Events({"enter Finish", "exit Finish"}) : Events{});
    }
}

TEST_F(PhysicsTest, EnterReachesTheMoverEvenWhenTheTriggerSwitchesItselfOff) {
    // A pickup that hides itself as soon as it is touched.
    struct Pickup : Component {
        void OnTriggerEnter(Collider&) override { gameObject().SetActive(false); }
    };
    GameObject* coin = GameObject::Create("Coin");
    coin->tag = "Coin";
    coin->transform().SetPosition({0, 0, 2});
    coin->AddComponent<BoxCollider>()->isTrigger = true;
    coin->AddComponent<Pickup>();
    CharacterMover* player = AddPlayer({0, 0, 0});
    harness.Step();
    Walk(player, {0, 0, 2}, 30);
    EXPECT_FALSE(coin->activeSelf());
    EXPECT_EQ(playerLog->events, Events({"enter Coin"}));
}

TEST_F(PhysicsTest, DisabledTriggerIsSilentAndReportsAFreshEnterWhenEnabledAgain) {
    LineTrigger* line = AddFinishLine();
    CharacterMover* player = AddPlayer({0, 0, 0});
    harness.RunFor(0.1);
    ASSERT_EQ(lineLog->events, Events({"enter Player"}));

    line->SetEnabled(false);
    Walk(player, {3, 0, 0}, 10);
    Walk(player, {-3, 0, 0}, 10);
    EXPECT_EQ(lineLog->events, Events({"enter Player"}));
    EXPECT_EQ(playerLog->events, Events({"enter Finish"}));

    line->SetEnabled(true);
    harness.RunFor(0.1);
    EXPECT_EQ(lineLog->events, Events({"enter Player", "enter Player"}));
}

// [SECTION] Mover

TEST_F(PhysicsTest, MoverFallsOntoTheGroundPlaneAndStaysOnIt) {
    CharacterMover* player = AddPlayer({0, 1, 0});
    EXPECT_FALSE(player->isGrounded());
    player->Move({1, -5, 0});
    EXPECT_TRUE(player->isGrounded());
    Vec3 p = player->transform().position();
    EXPECT_FLOAT_EQ(p.x, 1);
    EXPECT_FLOAT_EQ(p.y, 0);
    player->Move({0, -1, 0});
    EXPECT_FLOAT_EQ(player->transform().position().y, 0);
}

// [SECTION] Ray casts

// A world box is kept between reads, so each read after a change must show the change: the
// collider's own values, its transform, and a parent's transform. Each case changes one thing
// after a first read and compares the box read then with the box a fresh collider of the same
// shape, where the changed one now stands, has.
TEST_F(PhysicsTest, WorldBoxesFollowEveryChangeOfShapeAndPlace) {
    GameObject* parent = GameObject::Create("Parent");
    GameObject* child = GameObject::Create("Child", &parent->transform());
    child->transform().localPosition = {1, 0, 2};
    auto* box = child->AddComponent<BoxCollider>();
    auto* line = child->AddComponent<LineTrigger>(Vec3{-1, 0, 0}, Vec3{1, 0, 1}, 0.2f, 1.0f);
    auto* mover = child->AddComponent<CharacterMover>();

    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"box size",
         [&] {
             box->size = {2, 3, 4};
         }},
        {"box centre",
         [&] {
             box->center = {0, 1, 0};
         }},
        {"line end",
         [&] {
             line->pointB = {3, 0, -1};
         }},
        {"line height", [&] { line->height = 2.5f; }},
        {"mover radius", [&] { mover->radius = 0.7f; }},
        {"mover centre",
         [&] {
             mover->center = {0, 2, 0};
         }},
        {"own position",
         [&] {
             child->transform().localPosition = {-3, 1, 0};
         }},
        {"own scale",
         [&] {
             child->transform().localScale = {2, 1, 0.5f};
         }},
        {"parent turn",
         [&] {
             parent->transform().SetEulerAngles({0, 30, 0});
         }},
        {"parent move",
         [&] {
             parent->transform().localPosition = {0, 0, -5};
         }},
    };
    auto same = [](const OrientedBox& a, const OrientedBox& b) {
        auto near = [](Vec3 p, Vec3 q) { return Length(p - q) < 1e-5f; };
        return near(a.center, b.center) && near(a.extents, b.extents) && near(a.axisX, b.axisX) &&
               near(a.axisZ, b.axisZ);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box->worldBox();
        line->worldBox();
        mover->worldBox();
        c.change();
        GameObject* fresh = GameObject::Create("Fresh");
        fresh->transform().SetPosition(child->transform().position());
        fresh->transform().SetRotation(child->transform().rotation());
        fresh->transform().localScale = child->transform().lossyScale();
        auto* freshBox = fresh->AddComponent<BoxCollider>();
        freshBox->center = box->center;
        freshBox->size = box->size;
        auto* freshLine = fresh->AddComponent<LineTrigger>(line->pointA, line->pointB,
                                                           line->thickness, line->height);
        auto* freshMover = fresh->AddComponent<CharacterMover>();
        freshMover->center = mover->center;
        freshMover->radius = mover->radius;
        freshMover->height = mover->height;
        EXPECT_TRUE(same(box->worldBox(), freshBox->worldBox()));
        EXPECT_TRUE(same(line->worldBox(), freshLine->worldBox()));
        EXPECT_TRUE(same(mover->worldBox(), freshMover->worldBox()));
        DestroyImmediate(fresh);
    }
}

TEST_F(PhysicsTest, RaycastHitsTheNearestEnabledColliderWithinReach) {
    auto addBox = [](const char* name, Vec3 position, bool trigger) {
        GameObject* go = GameObject::Create(name);
        go->transform().SetPosition(position);
        auto* box = go->AddComponent<BoxCollider>();
        box->isTrigger = trigger;
        return box;
    };
    addBox("Off", {0, 0, 2}, false)->SetEnabled(false);
    addBox("Gate", {0, 0, 3}, true);
    addBox("Wall", {0, 0, 5}, false);
    addBox("Far", {0, 0, 8}, false);
    // Turned 45 degrees: a corner faces the ray, half a diagonal in front of its centre.
    addBox("Diamond", {3, 0, 5}, false)->transform().SetEulerAngles({0, 45, 0});

    struct Case {
        const char* name;
        Vec3 origin;
        Vec3 direction;
        float maxDistance;
        bool hitTriggers;
        const char* expected;  // nullptr: no hit
        float distance;
    };
    const float kDiagonal = std::sqrt(0.5f);
    const Case cases[] = {
        {"ahead", {0, 0, 0}, {0, 0, 1}, 100, false, "Wall", 4.5f},
        {"ahead with triggers", {0, 0, 0}, {0, 0, 1}, 100, true, "Gate", 2.5f},
        {"short of the wall", {0, 0, 0}, {0, 0, 1}, 4.4f, false, nullptr, 0},
        {"long direction, just reaching", {0, 0, 0}, {0, 0, 7}, 4.5f, false, "Wall", 4.5f},
        {"at a turned box", {3, 0, 0}, {0, 0, 1}, 100, false, "Diamond", 5 - kDiagonal},
        // Starting inside the wall: the wall is not hit, what lies beyond is.
        {"from inside", {0, 0, 5}, {0, 0, 1}, 100, false, "Far", 2.5f},
        {"backwards", {0, 0, 10}, {0, 0, -1}, 100, false, "Far", 1.5f},
        {"up into nothing", {0, 0, 0}, {0, 1, 0}, 100, false, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RaycastHit hit;
        bool found = Physics::Raycast(c.origin, c.direction, c.maxDistance, hit, c.hitTriggers);
        ASSERT_EQ(found, c.expected != nullptr);
        if (!found) {
            EXPECT_EQ(hit.collider, nullptr);
            continue;
        }
        EXPECT_EQ(hit.collider->name(), c.expected);
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
        Vec3 dir = Normalize(c.direction);
        Vec3 expectedPoint = c.origin + dir * c.distance;
        EXPECT_NEAR(hit.point.z, expectedPoint.z, 1e-4f);
        // The normal faces back along the ray.
        EXPECT_LT(Dot(hit.normal, dir), 0);
        EXPECT_NEAR(Length(hit.normal), 1, 1e-4f);
    }
}

}  // namespace
}  // namespace engine
