#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/testing/harness.h"

using namespace engine;

namespace {

std::vector<std::string> gCalls;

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
        gCalls.clear();
        h.Boot([](Scene&) {});
    }
};

TEST_F(ObjectTest, LifecycleRunsInOrderAndFollowsActivity) {
    auto* go = GameObject::Create("A");
    go->AddComponent<Lifecycle>();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
    h.Step();
    h.Step();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"c.Awake", "c.OnEnable", "c.Start", "c.Update",
                                                "c.Update"}));
    gCalls.clear();
    go->SetActive(false);
    h.Step();
    go->SetActive(true);
    h.Step();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"c.OnDisable", "c.OnEnable", "c.Update"}));
}

TEST_F(ObjectTest, AwakeWaitsUntilTheObjectIsFirstActive) {
    auto* parent = GameObject::Create("Parent");
    parent->SetActive(false);
    auto* child = GameObject::Create("Child", &parent->transform());
    child->AddComponent<Lifecycle>();
    h.Step();
    EXPECT_TRUE(gCalls.empty());
    EXPECT_FALSE(child->activeInHierarchy());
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
    Destroy(go);
    EXPECT_TRUE(ref);
    h.Step();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(gCalls,
              (std::vector<std::string>{"child.Update", "child.OnDisable", "child.OnDestroy"}));
    EXPECT_EQ(GameObject::Find("Child"), nullptr);

    auto* now = GameObject::Create("Now");
    Ref<GameObject> nowRef(now);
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
    b->SetActive(false);
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Bot"), (std::vector<GameObject*>{c}));
    EXPECT_EQ(GameObject::Find("Nobody"), nullptr);
}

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
    EXPECT_NEAR(child->transform().localPosition.x, 12, 1e-4);
    EXPECT_EQ(parent->transform().Find("Child"), nullptr);
    child->transform().SetParent(&parent->transform(), false);
    EXPECT_EQ(parent->transform().Find("Child"), &child->transform());
}

TEST_F(ObjectTest, SurvivorsOfASceneLoadKeepLivingAndOthersGo) {
    SceneManager::AddScene(1, "Next", [](Scene&) { GameObject::Create("Fresh"); });
    auto* keeper = GameObject::Create("Keeper");
    keeper->AddComponent<Lifecycle>("keeper");
    DontDestroyOnLoad(keeper);
    Ref<GameObject> goner(GameObject::Create("Goner"));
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
            if (spawned) return;
            spawned = true;
            gameObject().AddComponent<Lifecycle>("late");
        }
    };
    GameObject::Create("S")->AddComponent<Spawner>();
    h.Step();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"late.Awake", "late.OnEnable"}));
    h.Step();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"late.Awake", "late.OnEnable", "late.Start",
                                                "late.Update"}));
}

}  // namespace
