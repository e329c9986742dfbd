/*
 * Builds scenes in a booted harness and checks the root list, the hierarchy stamp and asynchronous
 * loading from outside. The first two tests change objects in the active scene and compare what
 * the scene or the global stamp then reports. The loading tests register a builder under a build
 * index, or leave it out, and follow the operation that `LoadSceneAsync` returns. `SceneManager`
 * and the stamp are reached through static calls, so a test boots its harness before it touches
 * objects.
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

struct Probe : Component {};

std::vector<std::string> RootNames(const Scene& scene) {
    std::vector<std::string> names;
    for (GameObject* go : scene.GetRootGameObjects())
        names.push_back(go->name);
    return names;
}

// Objects leave a scene from anywhere in its list (enough of them that the list is packed
// again on the way); those left keep the order they came in, and new ones come after them.
TEST(SceneTest, ObjectsLeavingFromAnywhereKeepTheOrderOfTheRest) {
    engine::testing::Harness h;
    h.Boot([](Scene&) {});
    Scene& scene = SceneManager::GetActiveScene();
    // Counted after the boot, so objects that were there already don't upset the total at the end.
    const size_t before = scene.objectCount();
    std::vector<GameObject*> made;
    for (int i = 0; i < 300; ++i) {
        made.push_back(GameObject::Create("R" + std::to_string(i)));
        GameObject::Create("Child", &made.back()->transform());
    }
    std::vector<std::string> expected;
    for (int i = 0; i < 300; ++i) {
        // Takes 153 of the 300: the 100 multiples of three, and the 53 others from 101 to 179. 250
        // is in neither group, so it reaches the next branch and leaves the scene alive.
        if (i % 3 == 0 || (i > 100 && i < 180)) {
            DestroyImmediate(made[static_cast<size_t>(i)]);
        } else if (i == 250) {
            DontDestroyOnLoad(made[250]);
        } else {
            expected.push_back("R" + std::to_string(i));
        }
    }
    GameObject::Create("Last");
    expected.push_back("Last");
    std::vector<std::string> roots = RootNames(scene);
    // The scene may have held roots before the test made its own. Those come first, so only the
    // last `expected.size()` names are compared.
    roots.erase(roots.begin(), roots.begin() + static_cast<long>(roots.size() - expected.size()));
    EXPECT_EQ(roots, expected);
    // Each of the 146 survivors still has its child and "Last" has none: 2 * 146 + 1 = 293 objects
    // more than before. A child left behind by a destroyed or moved root would show here.
    EXPECT_EQ(scene.objectCount(), before + 2 * (expected.size() - 1) + 1);
    EXPECT_EQ(GameObject::Find("R250"), made[250]);
    EXPECT_EQ(made[250]->scene(), &SceneManager::PersistentScene());
    EXPECT_EQ(GameObject::Find("R3"), nullptr);
}

// The hierarchy stamp moves on with every change of which objects there are and where they
// hang, and stays for changes of anything else.
TEST(SceneTest, HierarchyStampFollowsWhereObjectsHang) {
    engine::testing::Harness h;
    h.Boot([](Scene&) {});
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B", &a->transform());
    GameObject::Create("C", &a->transform());
    struct Case {
        const char* what;
        std::function<void()> change;
        bool moves;
    };
    // The cases run in order on the same objects and depend on one another: "D" from the first is
    // destroyed later, and setting the same parent again needs the null parent set just before.
    // Keep the order when adding one.
    const Case cases[] = {
        {"a root made", [] { GameObject::Create("D"); }, true},
        {"a child made", [&] { GameObject::Create("E", &b->transform()); }, true},
        {"a copy made", [&] { Instantiate(*b, &a->transform()); }, true},
        {"a parent set", [&] { b->transform().SetParent(nullptr); }, true},
        {"the same parent set again", [&] { b->transform().SetParent(nullptr); }, false},
        {"a parent set back", [&] { b->transform().SetParent(&a->transform()); }, true},
        {"siblings reordered", [&] { b->transform().SetSiblingIndex(0); }, true},
        {"an object destroyed", [] { DestroyImmediate(GameObject::Find("D")); }, true},
        {"an object moved",
         [&] {
             b->transform().localPosition = {1, 2, 3};
         },
         false},
        {"an object switched off", [&] { b->SetActive(false); }, false},
        {"a component added", [&] { a->AddComponent<Probe>(); }, false},
    };
    for (const Case& c : cases) {
        const uint64_t stamp = GameObject::hierarchyStamp();
        c.change();
        // Compares for difference only, so the test doesn't fix how far the stamp moves.
        EXPECT_EQ(GameObject::hierarchyStamp() != stamp, c.moves) << c.what;
    }
}

TEST(SceneTest, AsyncProgressStopsAtNineTenthsUntilActivationIsAllowed) {
    engine::testing::Harness h;
    int builds = 0;
    SceneManager::AddScene(1, "GamePlay", [&](Scene&) {
        ++builds;
        GameObject::Create("Runway");
    });
    int loadedIndex = -1;
    SceneManager::sceneLoaded.Add([&](Scene& s) { loadedIndex = s.buildIndex(); });
    h.Boot([](Scene&) { GameObject::Create("Startup"); });

    auto op = SceneManager::LoadSceneAsync(1);
    ASSERT_TRUE(op);
    // Set before the first frame runs, so the load can't activate the scene before the checks
    // below.
    op->allowSceneActivation = false;
    h.RunFor(1.0);
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    // The builder waits for activation as well, which is why the old scene's "Startup" can still
    // be found while the load is held back.
    EXPECT_EQ(builds, 0);
    EXPECT_NE(GameObject::Find("Startup"), nullptr);

    op->allowSceneActivation = true;
    // One frame is enough once activation is allowed: it builds the new scene, reports it through
    // `sceneLoaded` and removes the old one.
    h.Step();
    EXPECT_TRUE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(loadedIndex, 1);
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), 1);
    EXPECT_EQ(GameObject::Find("Startup"), nullptr);
    EXPECT_NE(GameObject::Find("Runway"), nullptr);
}

TEST(SceneTest, UnknownBuildIndexIsAnErrorNotACrash) {
    engine::testing::Harness h;
    h.Boot([](Scene&) {});
    // No builder was registered under 9. The caller gets null instead of an operation, so a result
    // must be tested before use.
    EXPECT_EQ(SceneManager::LoadSceneAsync(9), nullptr);
    EXPECT_TRUE(h.log().Contains(LogLevel::Error, "build index 9"));
}

}  // namespace
