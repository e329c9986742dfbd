/*
 * Checks that Instantiate gives a complete and independent copy of a game object and its children.
 * A table of component kinds supplies a way to fill each kind and a way to compare it, and one
 * loop copies every entry both enabled and disabled. The remaining tests build small trees by hand
 * to look at structure, the moment of waking, independence, components that cannot be copied, and
 * a controller that is still loading. Settings travel through a component's CopyTo, so a new
 * setting is covered here only once it is added to both the fill and the comparison of its kind.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/anim/anim.h"
#include "engine/core/object.h"
#include "engine/particles/particles.h"
#include "engine/render/render.h"
#include "engine/testing/harness.h"
#include "engine/ui/ui.h"

using namespace engine;

namespace {

// Notes what it saw when it woke: its setting and how many children its node had by then.
struct Probe : Component {
    int setting = 0;
    // -1 stands for "Awake has not run": no test uses it as a setting, and a child count cannot be
    // negative.
    int settingAtAwake = -1;
    int childrenAtAwake = -1;
    void Awake() override {
        settingAtAwake = setting;
        childrenAtAwake = transform().childCount();
    }
    // The setting is assigned after AddComponent returns, so settingAtAwake can match it only if
    // waking is held back until the copy step is done. The two recorded values are deliberately
    // not carried over; a copy starts them at -1 and shows its own Awake, not the original's.
    Component* CopyTo(GameObject& target) const override {
        auto* copy = target.AddComponent<Probe>();
        copy->setting = setting;
        return copy;
    }
};

// A component type with no copy step.
struct Uncopied : Component {};

struct InstantiateTest : ::testing::Test {
    engine::testing::Harness h;
    void SetUp() override {
        h.Boot([](Scene&) {});
    }
};

// One kind of component: `fill` adds it to a node with settings that are not the defaults,
// `expectSame` compares the copy with the original.
struct ComponentCase {
    std::string kind;
    // Returns the component as its base type, so that one loop can switch it on or off and compare
    // its dynamic type whatever the kind.
    std::function<Component*(GameObject&)> fill;
    std::function<void(const Component& original, const Component& copy)> expectSame;
};

// Wraps a comparison of two T in the untyped signature that ComponentCase stores. Both sides are
// cast down first, and a failed cast ends the wrapper through ASSERT_TRUE, so the typed comparison
// never receives a null. The comparison is captured by value because the returned function
// outlives this call. Callers spell out T, as it cannot be deduced from a lambda.
template <class T>
std::function<void(const Component&, const Component&)> Compare(
    std::function<void(const T&, const T&)> compare) {
    return [compare](const Component& original, const Component& copy) {
        const auto* a = dynamic_cast<const T*>(&original);
        const auto* b = dynamic_cast<const T*>(&copy);
        ASSERT_TRUE(a && b);
        compare(*a, *b);
    };
}

// Builds the table. The assets made here are held by shared pointer and captured by value in the
// fill functions, so they live as long as the table does. The comparisons of these assets are by
// pointer: a copy has to refer to the same mesh, material or controller, and a duplicate with
// equal contents would fail.
std::vector<ComponentCase> ComponentCases() {
    auto mesh = Mesh::Box({1, 2, 3});
    auto material = std::make_shared<Material>();
    auto controller = std::make_shared<AnimatorController>();
    auto overrideController = std::make_shared<AnimatorOverrideController>(controller);
    return {
        {"UINode",
         [](GameObject& go) {
             auto* node = go.AddComponent<UINode>();
             // A value other than the default is what gives the comparison its force: a member
             // that the copy step forgot would keep its default and differ from the original.
             node->size = {300, 40};
             node->pivot = {0, 1};
             node->stretch = true;
             return node;
         },
         Compare<UINode>([](const UINode& a, const UINode& b) {
             EXPECT_EQ(b.size, a.size);
             EXPECT_EQ(b.pivot, a.pivot);
             EXPECT_EQ(b.stretch, a.stretch);
         })},
        {"Image",
         [](GameObject& go) {
             auto* image = go.AddComponent<Image>();
             image->color = {0.3f, 0.2f, 0.1f, 0.5f};
             image->raycastTarget = false;
             image->sprite = "Sprites/UI/star.png";
             image->type = Image::Type::Filled;
             image->border = {1, 2, 3, 4};
             image->borderScale = 0.7f;
             image->fillMethod = FillMethod::Radial360;
             image->fillOrigin = 2;
             image->fillClockwise = false;
             image->SetFillAmount(0.25f);
             return image;
         },
         Compare<Image>([](const Image& a, const Image& b) {
             EXPECT_EQ(b.color, a.color);
             EXPECT_EQ(b.raycastTarget, a.raycastTarget);
             EXPECT_EQ(b.sprite, a.sprite);
             EXPECT_EQ(b.type, a.type);
             EXPECT_EQ(b.border.left, a.border.left);
             EXPECT_EQ(b.border.bottom, a.border.bottom);
             EXPECT_EQ(b.borderScale, a.borderScale);
             EXPECT_EQ(b.fillMethod, a.fillMethod);
             EXPECT_EQ(b.fillOrigin, a.fillOrigin);
             EXPECT_EQ(b.fillClockwise, a.fillClockwise);
             EXPECT_EQ(b.fillAmount(), a.fillAmount());
         })},
        {"Text",
         [](GameObject& go) {
             auto* text = go.AddComponent<Text>();
             text->color = {0.33f, 0.18f, 0.45f, 1};
             text->raycastTarget = true;
             text->text = "GET";
             text->fontSize = 46;
             text->minFontSize = 20;
             text->align = TextAlign::UpperLeft;
             text->wrap = false;
             text->bold = true;
             return text;
         },
         Compare<Text>([](const Text& a, const Text& b) {
             EXPECT_EQ(b.color, a.color);
             EXPECT_EQ(b.raycastTarget, a.raycastTarget);
             EXPECT_EQ(b.text, a.text);
             EXPECT_EQ(b.fontSize, a.fontSize);
             EXPECT_EQ(b.minFontSize, a.minFontSize);
             EXPECT_EQ(b.align, a.align);
             EXPECT_EQ(b.wrap, a.wrap);
             EXPECT_EQ(b.bold, a.bold);
         })},
        {"Button",
         [](GameObject& go) {
             auto* button = go.AddComponent<Button>();
             button->interactable = false;
             button->pressedColor = {0.1f, 0.2f, 0.3f, 1};
             button->disabledColor = {0.4f, 0.5f, 0.6f, 0.7f};
             // Without a listener on the original, the check that the copy has none would pass
             // even if listeners were copied.
             button->onClick.Add([] {});
             return button;
         },
         Compare<Button>([](const Button& a, const Button& b) {
             EXPECT_EQ(b.interactable, a.interactable);
             EXPECT_EQ(b.pressedColor, a.pressedColor);
             EXPECT_EQ(b.disabledColor, a.disabledColor);
             EXPECT_TRUE(b.onClick.Empty()) << "listeners belong to whoever added them";
         })},
        {"MeshRenderer",
         [mesh, material](GameObject& go) {
             auto* renderer = go.AddComponent<MeshRenderer>();
             renderer->mesh = mesh;
             renderer->material = material;
             renderer->castsBlobShadow = true;
             return renderer;
         },
         Compare<MeshRenderer>([](const MeshRenderer& a, const MeshRenderer& b) {
             EXPECT_EQ(b.mesh, a.mesh);
             EXPECT_EQ(b.material, a.material);
             EXPECT_EQ(b.castsBlobShadow, a.castsBlobShadow);
         })},
        {"Animator with a controller",
         [controller](GameObject& go) {
             auto* animator = go.AddComponent<Animator>();
             animator->speed = 0.2f;
             // A plain controller leaves overrideController() null, which the comparison checks to
             // tell this case from the next one.
             animator->SetController(controller);
             return animator;
         },
         Compare<Animator>([](const Animator& a, const Animator& b) {
             EXPECT_EQ(b.speed, a.speed);
             EXPECT_EQ(b.controller(), a.controller());
             EXPECT_EQ(b.overrideController(), nullptr);
         })},
        {"Animator with an override controller",
         [overrideController](GameObject& go) {
             auto* animator = go.AddComponent<Animator>();
             // The copy must receive the override controller itself. Passing on only the
             // controller beneath it would lose the override, which the first expectation below
             // catches.
             animator->SetController(overrideController);
             return animator;
         },
         Compare<Animator>([](const Animator& a, const Animator& b) {
             EXPECT_EQ(b.overrideController(), a.overrideController());
             EXPECT_EQ(b.controller(), a.controller());
         })},
        {"ParticleSystem",
         [](GameObject& go) {
             auto* particles = go.AddComponent<ParticleSystem>();
             particles->duration = 2;
             particles->looping = false;
             particles->playOnAwake = false;
             particles->startLifetime = {1, 2};
             particles->startSpeed = {3, 4};
             particles->startSize = {0.1f, 0.2f};
             particles->startColor = {1, 0, 0, 1};
             particles->gravityModifier = 0.5f;
             particles->rateOverTime = 40;
             particles->bursts = {{0.5f, 12}};
             particles->shape = ParticleShape::Box;
             particles->radius = 3;
             particles->angle = 10;
             particles->boxSize = {2, 1, 2};
             particles->simulationSpace = SimulationSpace::World;
             particles->maxParticles = 50;
             particles->sizeOverLifetime = {1, 0};
             particles->colorOverLifetime = {Color::White(), Color::Clear()};
             return particles;
         },
         Compare<ParticleSystem>([](const ParticleSystem& a, const ParticleSystem& b) {
             EXPECT_EQ(b.duration, a.duration);
             EXPECT_EQ(b.looping, a.looping);
             EXPECT_EQ(b.playOnAwake, a.playOnAwake);
             EXPECT_EQ(b.startLifetime.max, a.startLifetime.max);
             EXPECT_EQ(b.startSpeed.min, a.startSpeed.min);
             EXPECT_EQ(b.startSize.max, a.startSize.max);
             EXPECT_EQ(b.startColor, a.startColor);
             EXPECT_EQ(b.gravityModifier, a.gravityModifier);
             EXPECT_EQ(b.rateOverTime, a.rateOverTime);
             // Stops here on a wrong size, since reading bursts[0] of an empty list would be
             // undefined.
             ASSERT_EQ(b.bursts.size(), 1u);
             EXPECT_EQ(b.bursts[0].count, a.bursts[0].count);
             EXPECT_EQ(b.shape, a.shape);
             EXPECT_EQ(b.radius, a.radius);
             EXPECT_EQ(b.angle, a.angle);
             EXPECT_EQ(b.boxSize, a.boxSize);
             EXPECT_EQ(b.simulationSpace, a.simulationSpace);
             EXPECT_EQ(b.maxParticles, a.maxParticles);
             EXPECT_EQ(b.sizeOverLifetime.end, a.sizeOverLifetime.end);
             EXPECT_EQ(b.colorOverLifetime.end, a.colorOverLifetime.end);
         })},
    };
}

// Runs each of the 8 table entries twice, enabled and disabled, which makes 16 copies. The source
// is filled first and its flag set afterwards, so the flag is tested apart from the kind's own
// settings.
TEST_F(InstantiateTest, EveryKindOfComponentCopiesItsSettingsAndItsEnabledFlag) {
    for (const ComponentCase& c : ComponentCases()) {
        for (bool enabled : {true, false}) {
            SCOPED_TRACE(c.kind + (enabled ? ", enabled" : ", disabled"));
            auto* source = GameObject::Create("Source");
            Component* original = c.fill(*source);
            original->SetEnabled(enabled);

            GameObject* copy = Instantiate(*source);
            // Exactly one component: none would mean that the copy step is missing, two that it
            // added something of its own. It also makes index 0 below valid.
            ASSERT_EQ(copy->components().size(), 1u);
            const Component& copied = *copy->components()[0];
            // Compares dynamic types, which is stricter than the casts in Compare: those would
            // also accept a class derived from the expected one.
            EXPECT_EQ(typeid(copied), typeid(*original));
            EXPECT_EQ(&copied.gameObject(), copy);
            EXPECT_EQ(copied.enabled(), enabled);
            c.expectSame(*original, copied);
            // No frame is stepped in this loop, so both nodes are removed at once and the next
            // round starts without them.
            DestroyImmediate(source);
            DestroyImmediate(copy);
        }
    }
}

// Copies a tree of four nodes, Card with the children Frame and Hidden and with Picture below
// Frame, and places it under Holder. Each node carries something different to lose: a tag, a
// rotation, an inactive flag, a scale.
TEST_F(InstantiateTest, TheTreeCopiesNamesTagsActivityAndTransformsAndWakesWhole) {
    auto* holder = GameObject::Create("Holder");
    auto* root = GameObject::Create("Card");
    root->tag = "Reward";
    root->transform().localPosition = {1, 2, 3};
    root->transform().SetLocalEulerAngles({0, 90, 0});
    root->transform().localScale = {2, 2, 2};
    root->AddComponent<Probe>()->setting = 7;
    auto* frame = GameObject::Create("Frame", &root->transform());
    frame->transform().SetLocalEulerAngles({0, 0, 30});
    auto* hidden = GameObject::Create("Hidden", &root->transform());
    hidden->SetActive(false);
    GameObject::Create("Picture", &frame->transform())->transform().localScale = {0.5f, 1, 1};

    GameObject* copy = Instantiate(*root, &holder->transform());

    EXPECT_EQ(copy->transform().parent(), &holder->transform());
    EXPECT_EQ(copy->name, "Card");
    EXPECT_EQ(copy->tag, "Reward");
    EXPECT_TRUE(copy->activeSelf());
    EXPECT_EQ(copy->transform().localPosition, root->transform().localPosition);
    EXPECT_EQ(copy->transform().localRotation, root->transform().localRotation);
    EXPECT_EQ(copy->transform().localScale, root->transform().localScale);
    ASSERT_EQ(copy->transform().childCount(), 2);
    // Children keep their order, so Frame, created first, is at index 0 and Hidden at index 1.
    Transform* frameCopy = copy->transform().GetChild(0);
    Transform* hiddenCopy = copy->transform().GetChild(1);
    EXPECT_EQ(frameCopy->gameObject().name, "Frame");
    EXPECT_EQ(frameCopy->localRotation, frame->transform().localRotation);
    EXPECT_EQ(hiddenCopy->gameObject().name, "Hidden");
    EXPECT_FALSE(hiddenCopy->gameObject().activeSelf());
    ASSERT_NE(copy->transform().Find("Frame/Picture"), nullptr);
    EXPECT_EQ(copy->transform().Find("Frame/Picture")->localScale, (Vec3{0.5f, 1, 1}));

    // Awake ran once the copy was whole: settings filled and children in place.
    auto* probe = copy->GetComponent<Probe>();
    ASSERT_NE(probe, nullptr);
    // 7 is the original's setting; 0 would mean that Awake ran before the copy step filled it in.
    EXPECT_EQ(probe->settingAtAwake, 7);
    // Only direct children count: Frame and Hidden make 2, while Picture belongs to Frame.
    EXPECT_EQ(probe->childrenAtAwake, 2);
}

TEST_F(InstantiateTest, AnInactiveSourceGivesACopyThatWakesOnlyWhenSwitchedOn) {
    auto* root = GameObject::Create("Template");
    root->SetActive(false);
    // Mark is itself active and only its parent is switched off, so the test also covers a
    // component held asleep by an ancestor.
    GameObject::Create("Mark", &root->transform())->AddComponent<Probe>()->setting = 3;

    GameObject* copy = Instantiate(*root);
    // The copy is inactive like its source, so the search is passed true to reach the probe inside
    // it.
    auto* probe = copy->GetComponentInChildren<Probe>(true);
    ASSERT_NE(probe, nullptr);
    EXPECT_FALSE(copy->activeSelf());
    EXPECT_EQ(probe->settingAtAwake, -1);
    // No step follows, so Awake has to run within SetActive for the next check to see 3.
    copy->SetActive(true);
    EXPECT_EQ(probe->settingAtAwake, 3);
}

TEST_F(InstantiateTest, TheCopyIsIndependentOfItsOriginal) {
    auto* root = GameObject::Create("Mark");
    auto* label = GameObject::Create("Label", &root->transform())->AddComponent<Text>();
    label->text = "50";
    int taps = 0;
    root->AddComponent<Button>()->onClick.Add([&taps] { ++taps; });

    GameObject* copy = Instantiate(*root);
    // Held as a Ref so that the check after the original's destruction can ask whether the label
    // still exists.
    Ref<Text> labelCopy = copy->GetComponentInChildren<Text>();
    ASSERT_TRUE(labelCopy);
    EXPECT_NE(labelCopy.get(), label);
    // The click goes to the copy's own button, which has no listeners, so the counter tied to the
    // original stays at 0.
    copy->GetComponent<Button>()->onClick.Invoke();
    EXPECT_EQ(taps, 0);

    // Changing or destroying the original leaves the copy as it was.
    label->text = "100";
    root->name = "Renamed";
    root->transform().localPosition = {5, 5, 5};
    EXPECT_EQ(labelCopy->text, "50");
    EXPECT_EQ(copy->name, "Mark");
    EXPECT_EQ(copy->transform().localPosition, Vec3::Zero());
    // The step gives Destroy a frame to take effect. Had the copy shared the label with its
    // original, the label would be gone afterwards.
    Destroy(root);
    h.Step();
    ASSERT_TRUE(labelCopy);
    EXPECT_EQ(labelCopy->text, "50");
}

// Two nodes carry the type that cannot be copied, yet one Instantiate call logs a single warning.
// The second call brings the total to 2, so the limit applies to each copy and not to the whole
// run.
TEST_F(InstantiateTest, ComponentsWithoutACopyStepAreLeftOutWithOneWarningPerTypeAndCopy) {
    auto* root = GameObject::Create("Item");
    root->AddComponent<Uncopied>();
    root->AddComponent<UINode>();
    auto* child = GameObject::Create("Child", &root->transform());
    child->AddComponent<Uncopied>();

    GameObject* copy = Instantiate(*root);
    ASSERT_EQ(copy->components().size(), 1u);
    EXPECT_NE(copy->GetComponent<UINode>(), nullptr);
    GameObject& childCopy = copy->transform().GetChild(0)->gameObject();
    // The child node is still copied, even though its only component was left out.
    EXPECT_TRUE(childCopy.components().empty());
    EXPECT_EQ(h.log().Count("has no copy step"), 1);
    Instantiate(*root);
    EXPECT_EQ(h.log().Count("has no copy step"), 2);
}

// A copy made while the original's controller is still loading asks for the same one.
TEST_F(InstantiateTest, AnAnimatorCopiedBeforeItsControllerArrivedGetsTheSameOne) {
    auto* rig = GameObject::Create("Rig");
    auto* animator = rig->AddComponent<Animator>();
    // Disabled, so that neither binds to the missing rig while the test waits.
    animator->SetEnabled(false);
    animator->SetController(std::string("Anim/Character.controller.json"));

    // No step has run since SetController was given an address, so the original has no controller
    // to hand over yet and the copy must take the pending address instead.
    auto* copied = Instantiate(*rig)->GetComponent<Animator>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->pendingControllerAddress(), "Anim/Character.controller.json");
    ASSERT_TRUE(h.RunUntil([&] { return copied->controller() != nullptr; }, 1));
    // The wait above ended with a non-null controller on the copy, so equality also shows that the
    // original received its own, and that both share one object.
    EXPECT_EQ(copied->controller(), animator->controller());
}

}  // namespace
