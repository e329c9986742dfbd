/*
 * Checks the life of game objects and components: the order of their callbacks, immediate and
 * deferred destruction, lookups by name, tag and type, transform composition with its cached world
 * poses, and survival across a scene load. Most lifecycle tests attach a recording component,
 * advance the harness by whole frames and compare the recorded calls with an exact list. The
 * transform tests compare the engine's poses with ones multiplied together from the local fields.
 * A harness is booted with an empty scene before each test, so callbacks and deferred work advance
 * when a test steps it or makes a call that acts at once.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/testing/harness.h"

using namespace engine;

namespace {

// Shared by every Lifecycle instance in the process, so the entries show the order across
// components too. The fixture empties it before each test.
std::vector<std::string> gCalls;

// Appends its id and the callback's name for each call it receives. The id tells components apart
// when a test has more than one object; it is separate from the game object's name.
struct Lifecycle : Component {
    explicit Lifecycle(std::string name = "c") : id(std::move(name)) {}
    std::string id;
    void Awake() override { gCalls.push_back(id + ".Awake"); }
    void OnEnable() override { gCalls.push_back(id + ".OnEnable"); }
    void Start() override { gCalls.push_back(id + ".Start"); }
    void Update() override { gCalls.push_back(id + ".Update"); }
    void OnDisable() override { gCalls.push_back(id + ".OnDisable"); }
    void OnDestroy() override { gCalls.push_back(id + ".OnDestroy"); }
};

struct ObjectTest : ::testing::Test {
    engine::testing::Harness h;
    void SetUp() override {
        // Cleared before Boot, so calls left over from the previous test cannot show up in this
        // one's list.
        gCalls.clear();
        h.Boot([](Scene&) {});
    }
};

TEST_F(ObjectTest, LifecycleRunsInOrderAndFollowsActivity) {
    auto* go = GameObject::Create("A");
    go->AddComponent<Lifecycle>();
    // Awake and OnEnable have already run when AddComponent returns on an active object. Start
    // waits for the next frame.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
    // Two frames, so that the list shows Start once, ahead of the first Update, and Update once
    // per frame.
    h.Step();
    h.Step();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"c.Awake", "c.OnEnable", "c.Start", "c.Update",
                                                "c.Update"}));
    gCalls.clear();
    // The frame stepped while inactive adds no Update. Switching back on gives OnEnable again but
    // neither Awake nor Start, which run once in a component's life.
    go->SetActive(false);
    h.Step();
    go->SetActive(true);
    h.Step();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"c.OnDisable", "c.OnEnable", "c.Update"}));
}

// The child is never switched off itself; it is inactive through its parent, and that alone must
// hold back Awake.
TEST_F(ObjectTest, AwakeWaitsUntilTheObjectIsFirstActive) {
    auto* parent = GameObject::Create("Parent");
    parent->SetActive(false);
    auto* child = GameObject::Create("Child", &parent->transform());
    child->AddComponent<Lifecycle>();
    h.Step();
    EXPECT_TRUE(gCalls.empty());
    EXPECT_FALSE(child->activeInHierarchy());
    // No Step follows: SetActive on the parent reaches the child's component before it returns.
    parent->SetActive(true);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
}

TEST_F(ObjectTest, DestroyWaitsForTheEndOfTheFrameAndRefsReadNullAfter) {
    auto* go = GameObject::Create("Doomed");
    auto* child = GameObject::Create("Child", &go->transform());
    child->AddComponent<Lifecycle>("child");
    Ref<GameObject> ref(go);
    Ref<Lifecycle> childRef(child->GetComponent<Lifecycle>());
    h.Step();
    gCalls.clear();
    // Destroy only marks the object. It stays alive through the next frame, so its child still
    // gets one Update before OnDisable and OnDestroy, and the refs read true until then.
    Destroy(go);
    EXPECT_TRUE(ref);
    h.Step();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(gCalls,
              (std::vector<std::string>{"child.Update", "child.OnDisable", "child.OnDestroy"}));
    // Destroying the parent took the child with it, so the finder no longer sees it.
    EXPECT_EQ(GameObject::Find("Child"), nullptr);

    auto* now = GameObject::Create("Now");
    Ref<GameObject> nowRef(now);
    // No Step here: the ref must read null as soon as DestroyImmediate returns.
    DestroyImmediate(now);
    EXPECT_FALSE(nowRef);
}

TEST_F(ObjectTest, FindersSeeActiveObjectsByNameAndTag) {
    auto* a = GameObject::Create("Queen");
    a->tag = "Player";
    auto* b = GameObject::Create("Bot");
    b->tag = "Bot";
    auto* c = GameObject::Create("Bot");
    c->tag = "Bot";
    EXPECT_EQ(GameObject::Find("Queen"), a);
    EXPECT_EQ(GameObject::FindWithTag("Player"), a);
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Bot").size(), 2u);
    // An inactive object drops out of the tag search at once, leaving the other one that shares
    // its tag.
    b->SetActive(false);
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Bot"), (std::vector<GameObject*>{c}));
    EXPECT_EQ(GameObject::Find("Nobody"), nullptr);
}

// Worked through: the child's offset (0, 0, 1) is scaled by 2 to (0, 0, 2), turned 90 degrees
// about y to (2, 0, 0), then moved by the parent's 10 along x, giving x = 12 and z = 0. Any other
// order of scale, turn and move gives a different point.
TEST_F(ObjectTest, TransformsComposeThroughTheHierarchy) {
    auto* parent = GameObject::Create("Parent");
    parent->transform().localPosition = {10, 0, 0};
    parent->transform().SetLocalEulerAngles({0, 90, 0});
    parent->transform().localScale = {2, 2, 2};
    auto* child = GameObject::Create("Child", &parent->transform());
    child->transform().localPosition = {0, 0, 1};
    Vec3 p = child->transform().position();
    EXPECT_NEAR(p.x, 12, 1e-4);
    EXPECT_NEAR(p.z, 0, 1e-4);
    // Reparenting keeps the world position.
    child->transform().SetParent(nullptr);
    // With no parent, local and world position are the same, so the 12 now stands in the local
    // field.
    EXPECT_NEAR(child->transform().localPosition.x, 12, 1e-4);
    EXPECT_EQ(parent->transform().Find("Child"), nullptr);
    // Passing false keeps the local values instead of the world pose; just the restored link is
    // checked here.
    child->transform().SetParent(&parent->transform(), false);
    EXPECT_EQ(parent->transform().Find("Child"), &child->transform());
}

// The world matrix composed from scratch up the parent chain, with no cache involved.
Mat4 ComposedWorld(const Transform& t) {
    Mat4 local = Mat4::TRS(t.localPosition, t.localRotation, t.localScale);
    // The parent's matrix goes on the left, so a point passes through the node's own transform
    // first and its ancestors' after. The recursion ends at a node without a parent.
    return t.parent() ? ComposedWorld(*t.parent()) * local : local;
}

// Poses read during a read pass are the ones built from scratch, also for nodes first read
// there through a shared ancestor; once the outermost pass ends, a write is seen again.
TEST_F(ObjectTest, ReadPassPosesAreCurrentAndWritesAfterItAreSeen) {
    auto* root = GameObject::Create("Root");
    auto* a = GameObject::Create("A", &root->transform());
    auto* b = GameObject::Create("B", &root->transform());
    auto* leaf = GameObject::Create("Leaf", &b->transform());
    root->transform().localPosition = {1, 2, 3};
    a->transform().localPosition = {0, 0, 4};
    b->transform().SetLocalEulerAngles({0, 30, 0});
    leaf->transform().localPosition = {2, 0, 0};
    // Compares all 16 matrix elements, so an error in turn or scale shows as well as one in
    // position.
    auto expectCurrent = [](const Transform& t, const char* when) {
        Mat4 want = ComposedWorld(t), got = t.localToWorldMatrix();
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(got.m[i], want.m[i], 1e-5f) << when << ", element " << i;
    };
    {
        PoseReadPass outer;
        expectCurrent(a->transform(), "first read in the pass");
        {
            // Passes nest by scope. Closing this one must leave the outer pass in force.
            PoseReadPass inner;
            // Leaf and B have not been read yet, while Root was already read for A. The walk
            // upwards therefore meets a checked ancestor above unchecked nodes.
            expectCurrent(leaf->transform(), "through the checked root");
        }
        expectCurrent(b->transform(), "after the inner pass");
    }
    // These are plain field writes with no setter to announce them, so the next read has to notice
    // the change by itself.
    root->transform().localPosition.x += 5;
    b->transform().localScale = {2, 2, 2};
    expectCurrent(leaf->transform(), "after the pass");
    {
        PoseReadPass again;
        // A was last read before Root moved. What an earlier pass established about it must not
        // carry over into this one.
        expectCurrent(a->transform(), "in a later pass");
        expectCurrent(leaf->transform(), "in a later pass");
    }
}

// A cached world pose must follow every change above the node it is read from: each case warms
// the cache of a grandchild, changes something, then reads the grandchild again.
TEST_F(ObjectTest, CachedWorldPoseFollowsChangesAnywhereAbove) {
    // Each change gets the root, the parent of the node that is read, and an unrelated transform
    // to reparent under. The grandchild itself is never touched.
    struct Case {
        const char* name;
        std::function<void(Transform& root, Transform& parent, Transform& other)> change;
    };
    // The cases cover both ways a pose changes: bare field writes and calls such as SetPosition
    // and SetParent. The word "keeping" in a name also switches on the extra check at the end of
    // the loop, so renaming that case would silently drop it.
    const std::vector<Case> cases = {
        {"root field moved", [](Transform& r, Transform&, Transform&) { r.localPosition.x += 3; }},
        {"root turned",
         [](Transform& r, Transform&, Transform&) {
             r.Rotate({0, 40, 10});
         }},
        {"root scaled",
         [](Transform& r, Transform&, Transform&) {
             r.localScale = {2, 1, 3};
         }},
        {"parent moved in world",
         [](Transform&, Transform& p, Transform&) {
             p.SetPosition({-4, 2, 7});
         }},
        {"parent turned in world",
         [](Transform&, Transform& p, Transform&) {
             p.SetRotation(Quat::Euler({0, 0, 70}));
         }},
        {"parent reparented keeping its world pose",
         [](Transform&, Transform& p, Transform& o) { p.SetParent(&o); }},
        {"parent reparented in place",
         [](Transform&, Transform& p, Transform& o) { p.SetParent(&o, false); }},
        {"parent made a root", [](Transform&, Transform& p, Transform&) { p.SetParent(nullptr); }},
        {"root moved twice between reads",
         [](Transform& r, Transform&, Transform&) {
             r.localPosition = {1, 1, 1};
             r.localPosition = {9, -2, 0};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Transform& root = GameObject::Create("Root")->transform();
        root.localPosition = {1, 2, 3};
        root.SetLocalEulerAngles({0, 30, 0});
        Transform& parent = GameObject::Create("Parent", &root)->transform();
        parent.localPosition = {0, 1, 0};
        parent.localScale = {1.5f, 1.5f, 1.5f};
        Transform& grandchild = GameObject::Create("Grandchild", &parent)->transform();
        grandchild.localPosition = {0.5f, 0, 2};
        grandchild.SetLocalEulerAngles({20, 0, 0});
        Transform& other = GameObject::Create("Other")->transform();
        other.localPosition = {5, 0, -5};
        other.SetLocalEulerAngles({0, -60, 0});

        // This read fills the cache. Without it the later reads would be first computations, and a
        // stale pose could not show. The value also serves the case that must not move the
        // grandchild.
        Vec3 before = grandchild.position();
        c.change(root, parent, other);
        Mat4 want = ComposedWorld(grandchild);
        Mat4 got = grandchild.localToWorldMatrix();
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(got.m[i], want.m[i], 1e-4f) << "element " << i;
        Vec3 p = grandchild.position(), w = want.Translation();
        EXPECT_NEAR(p.x, w.x, 1e-4f);
        EXPECT_NEAR(p.y, w.y, 1e-4f);
        EXPECT_NEAR(p.z, w.z, 1e-4f);
        // The expected direction comes from the rotations alone, multiplied parent first up the
        // chain. Taking it from the matrix would bend it where the root is scaled unevenly by (2,
        // 1, 3).
        Quat rotation = grandchild.localRotation;
        for (Transform* t = grandchild.parent(); t; t = t->parent())
            rotation = t->localRotation * rotation;
        Vec3 f = grandchild.forward(), wf = Rotate(rotation, Vec3::Forward());
        EXPECT_NEAR(f.x, wf.x, 1e-4f);
        EXPECT_NEAR(f.y, wf.y, 1e-4f);
        EXPECT_NEAR(f.z, wf.z, 1e-4f);
        // Going out and back gives (1, 2, 3) again only if the inverse belongs to the current
        // matrix; a stale inverse beside a fresh matrix would fail here.
        Vec3 back = grandchild.InverseTransformPoint(grandchild.TransformPoint({1, 2, 3}));
        EXPECT_NEAR(back.x, 1, 1e-3f);
        EXPECT_NEAR(back.y, 2, 1e-3f);
        EXPECT_NEAR(back.z, 3, 1e-3f);
        // The cases that keep the world pose must not move the grandchild either.
        if (std::string(c.name).find("keeping") != std::string::npos) {
            EXPECT_NEAR(p.x, before.x, 1e-3f);
            EXPECT_NEAR(p.z, before.z, 1e-3f);
        }
        DestroyImmediate(&root.gameObject());
        DestroyImmediate(&other.gameObject());
    }
}

// Lookups are remembered per type, so they must follow every change of the component list.
TEST_F(ObjectTest, GetComponentFollowsAddsAndRemovals) {
    struct Base : Component {};
    struct Derived : Base {};
    struct Other : Component {};
    auto* go = GameObject::Create("Holder");
    // The miss is asked for first on purpose: a remembered null must not survive the adding of a
    // matching component below.
    EXPECT_EQ(go->GetComponent<Base>(), nullptr);
    auto* other = go->AddComponent<Other>();
    EXPECT_EQ(go->GetComponent<Base>(), nullptr);
    auto* derived = go->AddComponent<Derived>();
    // A base-type query finds the derived component; the first match wins.
    EXPECT_EQ(go->GetComponent<Base>(), derived);
    // An exact match added later does not displace the derived component that was there first.
    auto* base = go->AddComponent<Base>();
    EXPECT_EQ(go->GetComponent<Base>(), derived);
    EXPECT_EQ(go->GetComponent<Derived>(), derived);
    // The remembered answer now points at a destroyed component. The lookup must move on to the
    // next match, or to null where none is left.
    DestroyImmediate(derived);
    EXPECT_EQ(go->GetComponent<Base>(), base);
    EXPECT_EQ(go->GetComponent<Derived>(), nullptr);
    EXPECT_EQ(go->GetComponent<Other>(), other);
    Destroy(other);
    EXPECT_EQ(go->GetComponent<Other>(), other);  // until the end of the frame
    h.Step();
    EXPECT_EQ(go->GetComponent<Other>(), nullptr);
}

// Thousands of components started in one frame start once each, in creation order, and one
// switched off before the frame does not start.
TEST_F(ObjectTest, ManyComponentsStartInOrderInOneFrame) {
    // Start writes through the pointer, so order has to be set before the first Step.
    struct Counted : Component {
        std::vector<int>* order = nullptr;
        int index = 0;
        void Start() override { order->push_back(index); }
    };
    std::vector<int> order;
    std::vector<Counted*> made;
    for (int i = 0; i < 3000; ++i) {
        auto* c = GameObject::Create("C")->AddComponent<Counted>();
        c->order = &order;
        c->index = i;
        made.push_back(c);
    }
    made[7]->SetEnabled(false);
    h.Step();
    // The second frame would add entries if any component started twice.
    h.Step();
    ASSERT_EQ(order.size(), 2999u);
    EXPECT_EQ(order[6], 6);
    // Index 7 was switched off, so position 7 holds 8 and every later entry sits one place
    // earlier; 3000 components give 2999 entries, the last still being 2999.
    EXPECT_EQ(order[7], 8);
    EXPECT_EQ(order.back(), 2999);
}

TEST_F(ObjectTest, SurvivorsOfASceneLoadKeepLivingAndOthersGo) {
    // Registers the scene under build index 1 with the function that fills it, which has to happen
    // before LoadScene(1).
    SceneManager::AddScene(1, "Next", [](Scene&) { GameObject::Create("Fresh"); });
    auto* keeper = GameObject::Create("Keeper");
    keeper->AddComponent<Lifecycle>("keeper");
    DontDestroyOnLoad(keeper);
    Ref<GameObject> goner(GameObject::Create("Goner"));
    // The checks follow without a Step, so the old objects are gone and the new scene is filled
    // when LoadScene returns.
    SceneManager::LoadScene(1);
    EXPECT_FALSE(goner);
    EXPECT_EQ(GameObject::Find("Keeper"), keeper);
    EXPECT_NE(GameObject::Find("Fresh"), nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), 1);
}

TEST_F(ObjectTest, ComponentsAddedDuringUpdateStartNextFrame) {
    struct Spawner : Component {
        bool spawned = false;
        void Update() override {
            // Without this guard every frame would add another component and the exact lists below
            // would not hold.
            if (spawned) return;
            spawned = true;
            gameObject().AddComponent<Lifecycle>("late");
        }
    };
    GameObject::Create("S")->AddComponent<Spawner>();
    h.Step();
    // Awake and OnEnable ran inside the spawner's Update. The new component gets neither Start nor
    // Update in the frame that added it, and both in the next.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"late.Awake", "late.OnEnable"}));
    h.Step();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"late.Awake", "late.OnEnable", "late.Start",
                                                "late.Update"}));
}

}  // namespace
