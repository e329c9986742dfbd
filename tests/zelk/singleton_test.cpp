// The one policy of singleton components (zelk/services/singleton.h), type by type: what a
// duplicate retires, whether Instance() creates, which instances survive a scene load, and
// what is left once the instance is destroyed.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/object.h"
#include "engine/testing/harness.h"
#include "zelk/services/singleton.h"

namespace zelk {
namespace {

using engine::GameObject;
using engine::Ref;

// Counts its Start calls into a counter the test owns (the component may be gone by then).
struct StartCounter : engine::Component {
    int* starts = nullptr;
    void Start() override {
        if (starts) ++*starts;
    }
};

struct OnDemand : SingletonComponent<OnDemand> {
    static constexpr const char* kClassName = "OnDemand";
    static constexpr bool kCreateOnDemand = true;
};

struct KeptByType : SingletonComponent<KeptByType> {
    static constexpr const char* kClassName = "KeptByType";
    static constexpr bool kCreateOnDemand = true;
    KeptByType() { dontDestroyOnLoad = true; }
};

// A component base of the game's own, as GameFlow is for GameManager.
struct Flow : engine::Component {
    virtual int Answer() const = 0;
};

// Built by its owner, who binds it before it wakes; notes what was bound by then.
struct Prepared : SingletonComponent<Prepared, Flow> {
    static constexpr const char* kClassName = "Prepared";
    static constexpr bool kCreateOnDemand = false;
    int bound = 0;
    int boundAtAwake = -1;
    int Answer() const override { return bound; }
    void Awake() override {
        SingletonComponent::Awake();
        if (IsRegistered()) boundAtAwake = bound;
    }
};

// One singleton type seen through the base's static interface.
struct Subject {
    const char* label;
    // Makes the first instance as its owner would.
    std::function<engine::Component*()> make;
    // Instance(), or empty for a type that has none.
    std::function<engine::Component*()> instance;
    std::function<engine::Component*()> find;
    std::function<bool()> has;
    std::function<void(GameObject&)> addDuplicate;
    const char* className;
    const char* objectName;  // of the first instance's object
    bool survivesSceneLoad;
};

template <class T>
Subject SubjectOf(const char* label, std::function<engine::Component*()> make,
                  const char* objectName, bool survivesSceneLoad) {
    Subject s{label,
              std::move(make),
              {},
              [] { return T::FindInstance(); },
              [] { return T::HasInstance(); },
              [](GameObject& go) { go.AddComponent<T>(); },
              T::kClassName,
              objectName,
              survivesSceneLoad};
    if constexpr (T::kCreateOnDemand) s.instance = [] { return &T::Instance(); };
    return s;
}

TEST(SingletonPolicy, DuplicatesCreationSceneLoadsAndDestructionFollowOneRule) {
    const Subject subjects[] = {
        SubjectOf<OnDemand>(
            "made on demand, stays with its scene", [] { return &OnDemand::Instance(); },
            "OnDemand", false),
        SubjectOf<KeptByType>(
            "made on demand, kept by its type", [] { return &KeptByType::Instance(); },
            "KeptByType", true),
        SubjectOf<OnDemand>(
            "kept because the scene asked",
            [] {
                GameObject* go = GameObject::Create("Asked");
                go->SetActive(false);  // the flag is read in Awake
                auto* c = go->AddComponent<OnDemand>();
                c->dontDestroyOnLoad = true;
                go->SetActive(true);
                return c;
            },
            "Asked", true),
        SubjectOf<Prepared>(
            "built by its owner on a base of its own",
            [] {
                GameObject* go = GameObject::Create("Owner's");
                go->SetActive(false);
                auto* c = go->AddComponent<Prepared>();
                c->bound = 42;
                go->SetActive(true);
                return c;
            },
            "Owner's", false),
    };
    for (const Subject& s : subjects) {
        SCOPED_TRACE(s.label);
        engine::testing::Harness h;
        h.Boot([](engine::Scene&) {});

        // Nothing before the first one; looking never creates.
        EXPECT_EQ(s.find(), nullptr);
        EXPECT_FALSE(s.has());
        EXPECT_EQ(GameObject::Find(s.className), nullptr);
        engine::Component* first = s.make();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(s.find(), first);
        EXPECT_TRUE(s.has());
        EXPECT_EQ(first->name(), s.objectName);
        if (s.instance) {
            EXPECT_EQ(s.instance(), first);
        }
        if (auto* prepared = dynamic_cast<Prepared*>(first)) {
            EXPECT_EQ(prepared->boundAtAwake, 42) << "bound before it woke";
            EXPECT_EQ(static_cast<Flow*>(prepared)->Answer(), 42);
        }

        // A duplicate retires its whole object at once: its neighbour never starts.
        int starts = 0;
        GameObject* twin = GameObject::Create("Twin");
        twin->AddComponent<StartCounter>()->starts = &starts;
        s.addDuplicate(*twin);
        Ref<GameObject> twinRef = twin;
        EXPECT_FALSE(twin->activeSelf());
        h.Step();
        EXPECT_FALSE(twinRef);
        EXPECT_EQ(starts, 0);
        EXPECT_EQ(s.find(), first);

        // A scene load keeps the instance only when it was asked to survive.
        Ref<engine::Component> firstRef = first;
        h.Boot(0);
        EXPECT_EQ(static_cast<bool>(firstRef), s.survivesSceneLoad);
        EXPECT_EQ(s.find(), firstRef.get());

        // Once destroyed there is none; an on-demand type makes a fresh one when asked.
        if (firstRef) engine::DestroyImmediate(&firstRef->gameObject());
        EXPECT_FALSE(firstRef);
        EXPECT_EQ(s.find(), nullptr);
        EXPECT_FALSE(s.has());
        if (s.instance) {
            Ref<engine::Component> fresh = s.instance();
            ASSERT_TRUE(fresh);
            EXPECT_EQ(s.find(), fresh.get());
            EXPECT_EQ(fresh->name(), s.className);
        }
    }
}

}  // namespace
}  // namespace zelk
