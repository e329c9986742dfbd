// The shipped content as the game will meet it: every catalogue loads clean, and every prefab
// a catalogue names, or the game builds an address for from catalogue numbers, loads through
// the asset layer and instantiates headless.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "characters/item.h"
#include "engine/anim/anim.h"
#include "engine/assets/assets.h"
#include "engine/assets/prefab.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/particles/particles.h"
#include "engine/render/render.h"
#include "engine/testing/harness.h"
#include "records/catalogue_loader.h"

namespace {

// Item templates carry the characters' "Item" component; a static library only brings in its
// registration when something refers to it.
[[maybe_unused]] const bool kItemsReadable = (RegisterCharacterComponents(), true);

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

// Each item a round offers dresses that round's slot: its root's Item says so and names a card
// picture; shoes hold the left and the right shoe under their first child; an item worn as a
// material names one; an item that moves answers every walk and win state the game plays.
TEST(ShippedContent, EveryOfferedItemDressesItsRoundsSlot) {
    engine::testing::Harness h;
    h.Boot([](engine::Scene&) {});
    Catalogues catalogues = LoadCatalogues(DefaultContentRoot());
    std::map<std::string, WhatIsItem> slots;
    for (const Topic& topic : catalogues.topicData.topics)
        for (const TopicItem& round : topic.topicItem)
            for (const std::string& path : round.itemPath)
                slots.emplace(path, round.whatIsItem);
    std::set<std::string> addresses;
    for (const auto& [address, slot] : slots)
        addresses.insert(address);
    const size_t walks = catalogues.customizeData.walkItems.size();
    const size_t wins = catalogues.customizeData.winItems.size();
    int animated = 0;
    auto address = addresses.begin();
    InstantiateEach(h, addresses, [&](engine::GameObject& object) {
        const WhatIsItem slot = slots.at(*address++);
        const Item* item = object.GetComponent<Item>();
        ASSERT_TRUE(item);
        EXPECT_EQ(item->_whatIsItem, slot);
        EXPECT_FALSE(item->iconImg.empty());
        EXPECT_EQ(item->equipByMaterial, !item->matAddress.empty());
        if (slot == WhatIsItem::Shoe) {
            ASSERT_GT(object.transform().childCount(), 0);
            EXPECT_EQ(object.transform().GetChild(0)->childCount(), 2);
        }
        if (const auto* animator = object.GetComponent<engine::Animator>()) {
            ++animated;
            ASSERT_TRUE(h.RunUntil([&] { return animator->controller() != nullptr; }, 1));
            for (size_t i = 0; i < walks; ++i)
                EXPECT_TRUE(animator->HasState("CatWalk " + std::to_string(i)));
            for (size_t i = 0; i < wins; ++i)
                EXPECT_TRUE(animator->HasState("Win " + std::to_string(i)));
            EXPECT_TRUE(animator->HasState("Idle 1") && animator->HasState("Lose 0"));
        }
    });
    EXPECT_GT(animated, 0);
    EXPECT_FALSE(h.log().Contains(engine::LogLevel::Warning, ""));
}

// The first node named `name` in the tree under `root`, active or not.
engine::GameObject* FindNode(engine::GameObject& root, const std::string& name) {
    if (root.name == name) return &root;
    for (engine::Transform* child : root.transform().children())
        if (engine::GameObject* found = FindNode(child->gameObject(), name)) return found;
    return nullptr;
}

// Every map has the nodes the level binds: the start point, the first line's ends, a podium
// per lane and a look per rank (each drawing a mesh), the runway the feet land on (tagged
// "Map") and a sky; and it keeps to a modest number of renderers.
TEST(ShippedContent, EveryMapHasTheNodesTheLevelBinds) {
    engine::testing::Harness h;
    h.Boot([](engine::Scene&) {});
    Catalogues catalogues = LoadCatalogues(DefaultContentRoot());
    std::set<std::string> maps;
    for (size_t map = 1; map <= catalogues.topicData.topicInMap.size(); ++map)
        maps.insert(MapAddress(static_cast<int>(map)));
    ASSERT_FALSE(maps.empty());
    InstantiateEach(h, maps, [](engine::GameObject& map) {
        for (const char* name : {"StartPoint", "LineEnd_0", "LineEnd_1", "Sky"})
            EXPECT_TRUE(FindNode(map, name)) << name;
        engine::GameObject* runway = FindNode(map, "Runway");
        ASSERT_TRUE(runway);
        EXPECT_TRUE(runway->CompareTag("Map"));
        for (int k = 0; k < 4; ++k) {
            for (const std::string name : {"Podium_", "RankMesh_"}) {
                engine::GameObject* node = FindNode(map, name + std::to_string(k));
                ASSERT_TRUE(node) << name << k;
                const auto* look = node->GetComponent<engine::MeshRenderer>();
                ASSERT_TRUE(look && look->mesh && look->material) << name << k;
                EXPECT_FALSE(look->mesh->indices().empty()) << name << k;
            }
        }
        EXPECT_LE(map.GetComponentsInChildren<engine::MeshRenderer>(true).size(), 48u);
    });
}

// Every cosmetic effect is a particle system on its prefab's root; a foot effect is a puff the
// game plays at each step, so it neither loops nor starts by itself.
TEST(ShippedContent, EveryEffectIsAParticleSystemOnItsRoot) {
    engine::testing::Harness h;
    h.Boot([](engine::Scene&) {});
    Catalogues catalogues = LoadCatalogues(DefaultContentRoot());
    std::set<std::string> feet, others;
    for (const EffectItem& effect : catalogues.customizeData.effectItems)
        (effect.effectType == EffectType::Foot ? feet : others)
            .insert(EffectAddress(effect.effectType, effect.effectID));
    ASSERT_FALSE(feet.empty());
    InstantiateEach(h, others, [](engine::GameObject& effect) {
        const auto* system = effect.GetComponent<engine::ParticleSystem>();
        ASSERT_TRUE(system);
        EXPECT_TRUE(system->looping && system->playOnAwake);
    });
    InstantiateEach(h, feet, [](engine::GameObject& effect) {
        const auto* system = effect.GetComponent<engine::ParticleSystem>();
        ASSERT_TRUE(system);
        EXPECT_FALSE(system->looping || system->playOnAwake);
        EXPECT_FALSE(system->bursts.empty());
    });
    EXPECT_FALSE(h.log().Contains(engine::LogLevel::Warning, ""));
}

// The shipped body controller answers the game's calls: a walk trigger starts that walk, which
// "Speed" 0 turns into the idle whose bool is set; "WinTrigger" plays the win whose bool is set
// and "CustomizeShow" brings it back to idle; "LoseTrigger" plays "Lose 0"; "CuteTrigger" plays
// once on the gesture layer over the walk, which goes on below it.
TEST(ShippedContent, TheBodyControllerFollowsTheGamesCalls) {
    engine::testing::Harness h;
    h.Boot([](engine::Scene&) {});
    Catalogues catalogues = LoadCatalogues(DefaultContentRoot());
    auto prefab = engine::Assets::LoadAsync<engine::Prefab>("Anim/Character.prefab");
    ASSERT_TRUE(h.RunUntil([&] { return prefab.IsDone(); }, 1));
    ASSERT_TRUE(prefab.Result());
    engine::GameObject* body = engine::Instantiate(*prefab.Result());
    auto* anim = body->GetComponent<engine::Animator>();
    ASSERT_TRUE(anim);
    ASSERT_TRUE(h.RunUntil([&] { return anim->controller() != nullptr; }, 1));
    const int walks = int(catalogues.customizeData.walkItems.size());
    const int wins = int(catalogues.customizeData.winItems.size());
    ASSERT_GE(walks, 10);
    ASSERT_GE(wins, 10);

    anim->SetBool("Idle 1", true);
    anim->SetBool("Win " + std::to_string(wins - 2), true);
    h.RunFor(0.6);
    EXPECT_EQ(anim->GetCurrentStateName(), "Idle 1");
    for (int walk : {walks - 1, 3}) {
        anim->SetTrigger("CatWalk " + std::to_string(walk));
        anim->SetFloat("Speed", 1);
        h.RunFor(0.5);
        EXPECT_EQ(anim->GetCurrentStateName(), "CatWalk " + std::to_string(walk));
    }
    anim->SetTrigger("CuteTrigger");
    h.RunFor(0.5);
    EXPECT_EQ(anim->GetCurrentStateName(1), "Cute");
    EXPECT_EQ(anim->GetCurrentStateName(0), "CatWalk 3");
    h.RunFor(2);
    EXPECT_EQ(anim->GetCurrentStateName(1), "None");
    anim->SetFloat("Speed", 0);
    h.RunFor(0.5);
    EXPECT_EQ(anim->GetCurrentStateName(), "Idle 1");
    anim->SetTrigger("WinTrigger");
    h.RunFor(0.5);
    EXPECT_EQ(anim->GetCurrentStateName(), "Win " + std::to_string(wins - 2));
    anim->SetTrigger("CustomizeShow");
    h.RunFor(4);
    EXPECT_EQ(anim->GetCurrentStateName(), "Idle 1");
    anim->SetTrigger("LoseTrigger");
    h.RunFor(0.5);
    EXPECT_EQ(anim->GetCurrentStateName(), "Lose 0");
    EXPECT_FALSE(h.log().Contains(engine::LogLevel::Warning, ""));
}

}  // namespace
