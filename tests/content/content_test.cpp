// The shipped content as the game will meet it: every catalogue loads clean, and every prefab
// a catalogue names, or the game builds an address for from catalogue numbers, loads through
// the asset layer and instantiates headless.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/assets/prefab.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/render/render.h"
#include "engine/testing/harness.h"
#include "records/catalogue_loader.h"

namespace {

// Every prefab address the game can ask for, each once.
std::set<std::string> PrefabAddresses(const Catalogues& c) {
    std::set<std::string> addresses;
    for (const Topic& topic : c.topicData.topics)
        for (const TopicItem& round : topic.topicItem)
            addresses.insert(round.itemPath.begin(), round.itemPath.end());
    for (const std::string& lable : c.topicData.lables)
        if (!lable.empty()) addresses.insert(lable);
    for (size_t map = 1; map <= c.topicData.topicInMap.size(); ++map)
        addresses.insert(MapAddress(static_cast<int>(map)));
    for (const EffectItem& effect : c.customizeData.effectItems)
        addresses.insert(EffectAddress(effect.effectType, effect.effectID));
    for (const ModelData& model : c.allModelData.modelData) {
        addresses.insert(model.hairPath + ".prefab");
        addresses.insert(model.shoePath + ".prefab");
    }
    for (const std::string& piece :
         {c.queenEventData.startPointPath, c.queenEventData.middelPointPath,
          c.queenEventData.lastPointPath})
        if (!piece.empty()) addresses.insert(piece);
    return addresses;
}

TEST(ShippedContent, EveryCatalogueLoadsWithoutAProblem) {
    std::vector<ContentProblem> problems;
    Catalogues catalogues = LoadCatalogues(DefaultContentRoot(), &problems);
    for (const ContentProblem& p : problems)
        ADD_FAILURE() << p.file << ": " << p.field << ": " << p.message;
    EXPECT_FALSE(catalogues.topicData.topics.empty());
    EXPECT_FALSE(catalogues.allModelData.modelData.empty());
}

// Loads every address as a prefab through the asset layer, then instantiates each and hands
// the instance to `check` before destroying it.
void InstantiateEach(engine::testing::Harness& h, const std::set<std::string>& addresses,
                     const std::function<void(engine::GameObject&)>& check) {
    std::vector<engine::AssetHandle<engine::Prefab>> handles;
    for (const std::string& address : addresses)
        handles.push_back(engine::Assets::LoadAsync<engine::Prefab>(address));
    ASSERT_TRUE(h.RunUntil(
        [&] {
            for (const auto& handle : handles)
                if (!handle.IsDone()) return false;
            return true;
        },
        10));
    auto address = addresses.begin();
    for (const auto& handle : handles) {
        SCOPED_TRACE(*address++);
        ASSERT_EQ(handle.Status(), engine::AsyncStatus::Succeeded);
        engine::GameObject* object = engine::Instantiate(*handle.Result());
        ASSERT_TRUE(object);
        check(*object);
        engine::DestroyImmediate(object);
    }
}

TEST(ShippedContent, EveryPrefabTheGameAsksForInstantiates) {
    engine::testing::Harness h;
    h.Boot([](engine::Scene&) {});
    std::set<std::string> addresses = PrefabAddresses(LoadCatalogues(DefaultContentRoot()));
    ASSERT_GT(addresses.size(), 100u);
    InstantiateEach(h, addresses, [](engine::GameObject&) {});
    EXPECT_FALSE(h.log().Contains(engine::LogLevel::Error, ""));
    EXPECT_FALSE(h.log().Contains(engine::LogLevel::Warning, ""));
}

// Every outfit item a round offers, and every contestant's own hair and shoes, is something to
// see: its tree holds at least one MeshRenderer once instantiated, and every part has triangles.
TEST(ShippedContent, EveryItemTemplateHasAMeshToWear) {
    engine::testing::Harness h;
    h.Boot([](engine::Scene&) {});
    Catalogues catalogues = LoadCatalogues(DefaultContentRoot());
    std::set<std::string> addresses;
    for (const Topic& topic : catalogues.topicData.topics)
        for (const TopicItem& round : topic.topicItem)
            addresses.insert(round.itemPath.begin(), round.itemPath.end());
    for (const ModelData& model : catalogues.allModelData.modelData) {
        addresses.insert(model.hairPath + ".prefab");
        addresses.insert(model.shoePath + ".prefab");
    }
    ASSERT_GT(addresses.size(), 200u);
    InstantiateEach(h, addresses, [](engine::GameObject& object) {
        // A part whose points left nothing to build is a mistake in the item's geometry.
        auto renderers = object.GetComponentsInChildren<engine::MeshRenderer>();
        EXPECT_FALSE(renderers.empty());
        for (const engine::MeshRenderer* r : renderers) {
            ASSERT_TRUE(r->mesh && r->material) << r->gameObject().name;
            EXPECT_FALSE(r->mesh->indices().empty()) << r->gameObject().name;
        }
    });
    EXPECT_FALSE(h.log().Contains(engine::LogLevel::Warning, ""));
}

}  // namespace
