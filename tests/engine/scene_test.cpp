#include <gtest/gtest.h>

#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/testing/harness.h"

using namespace engine;

namespace {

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
    op->allowSceneActivation = false;
    h.RunFor(1.0);
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(builds, 0);
    EXPECT_NE(GameObject::Find("Startup"), nullptr);

    op->allowSceneActivation = true;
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
    EXPECT_EQ(SceneManager::LoadSceneAsync(9), nullptr);
    EXPECT_TRUE(h.log().Contains(LogLevel::Error, "build index 9"));
}

}  // namespace
