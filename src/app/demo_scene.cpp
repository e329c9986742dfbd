/*
 * Builds a complete showcase scene in code. RegisterDemoScene hands the scene manager a builder
 * that sets up the camera and light, then the stage, the model and the UI. Solid props go through
 * AddMesh, which makes a child object with its own local pose, and repeated props share one
 * material. CreateModel does not depend on the rest of the scene: it makes the joints first, hangs
 * rigid parts and worn items from them, and then starts the walk clip. Travel along the runway
 * comes from RunwayWalk, which the builder adds to the finished model.
 */
#include "app/demo_scene.h"

#include <cmath>
#include <memory>
#include <string>

#include "engine/anim/anim.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/particles/particles.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"

namespace app {

using engine::Color;
using engine::GameObject;
using engine::Mesh;
using engine::Transform;
using engine::Vec3;

namespace {

// [SECTION] Look

constexpr Color kSky{0.99f, 0.83f, 0.87f, 1};
constexpr Color kGround{0.80f, 0.72f, 0.93f, 1};
constexpr Color kRunway{1.0f, 0.95f, 0.97f, 1};
constexpr Color kGold{1.0f, 0.78f, 0.32f, 1};
constexpr Color kMint{0.55f, 0.88f, 0.82f, 1};
constexpr Color kRose{0.95f, 0.45f, 0.65f, 1};
constexpr Color kTeal{0.2f, 0.72f, 0.8f, 1};
constexpr Color kSkin{0.99f, 0.84f, 0.72f, 1};
constexpr Color kDress{0.86f, 0.24f, 0.55f, 1};
constexpr Color kHair{0.28f, 0.16f, 0.13f, 1};

// The runway's top, where the model walks and its shadow lies.
constexpr float kRunwayTop = 0.12f;
// The model walks towards the camera from kWalkStart to kWalkEnd, then starts again.
constexpr float kWalkStart = -7.5f;
constexpr float kWalkEnd = 1.5f;
constexpr float kWalkSpeed = 1.1f;  // metres per second, matching the walk clip's stride

std::shared_ptr<engine::Material> MakeMaterial(std::string name, Color color,
                                               Color emission = Color::Black()) {
    // Each call makes a separate material. Renderers given the same pointer share it, so a later
    // change to its colour shows on all of them.
    auto m = std::make_shared<engine::Material>();
    m->name = std::move(name);
    m->color = color;
    m->emission = emission;
    return m;
}

// A child object of `parent` that draws `mesh`.
engine::MeshRenderer* AddMesh(std::string name, Transform* parent, std::shared_ptr<const Mesh> mesh,
                              std::shared_ptr<engine::Material> material, Vec3 position,
                              Vec3 euler = {}, Vec3 scale = Vec3::One()) {
    GameObject* go = GameObject::Create(std::move(name), parent);
    go->transform().localPosition = position;
    go->transform().SetLocalEulerAngles(euler);
    go->transform().localScale = scale;
    auto* r = go->AddComponent<engine::MeshRenderer>();
    r->mesh = std::move(mesh);
    r->material = std::move(material);
    return r;
}

// A rig node: named as the walk clip addresses it, posed by the Animator.
Transform* Node(const char* name, Transform* parent, Vec3 position) {
    // The node gets no mesh of its own. Parts are added as children, so a part's offset, turn or
    // scale does not reach the joints further down the chain.
    GameObject* go = GameObject::Create(name, parent);
    go->transform().localPosition = position;
    return &go->transform();
}

// [SECTION] Behaviours

// Walks the model down the runway and brings it back to the start at the end.
struct RunwayWalk : engine::Component {
    void Update() override {
        // A reference, so the step below moves the object itself; x and y keep the values the
        // model was placed with.
        Vec3& p = transform().localPosition;
        // Scaling by the frame's time keeps the speed the same at any frame rate. The full stretch
        // from -7.5 to 1.5 is 9 metres, about 8.2 seconds at 1.1 metres per second.
        p.z += kWalkSpeed * engine::Time::deltaTime;
        // The jump back drops whatever the last step went past the end, so each later pass begins
        // at exactly kWalkStart.
        if (p.z > kWalkEnd) p.z = kWalkStart;
    }
};

// [SECTION] Building

void BuildStage() {
    auto ground = MakeMaterial("Ground", kGround);
    auto runway = MakeMaterial("Runway", kRunway);
    auto lights = MakeMaterial("RunwayLights", kGold, {0.6f, 0.45f, 0.2f, 1});
    auto pillar = MakeMaterial("Pillar", kMint);
    auto orb = MakeMaterial("Orb", kGold, {0.25f, 0.18f, 0.05f, 1});
    auto arch = MakeMaterial("Arch", kRose);

    GameObject* stage = GameObject::Create("Stage");
    Transform* root = &stage->transform();
    AddMesh("Ground", root, Mesh::Plane({60, 60}), ground, {0, 0, -10});
    // The centre sits at half the box's height, which puts the underside at 0 and the top at
    // kRunwayTop. With a length of 22 around z = -6 it runs from -17 to 5, beyond both ends of the
    // walk.
    AddMesh("Runway", root, Mesh::Box({2.2f, kRunwayTop, 22}), runway, {0, kRunwayTop / 2, -6});
    for (float x : {-1.12f, 1.12f}) {
        // The runway's half width is 1.1, so a strip 0.07 wide centred at 1.12 covers 1.085 to
        // 1.155 and straddles the edge.
        AddMesh("RunwayLight", root, Mesh::Box({0.07f, 0.05f, 22}), lights,
                {x, kRunwayTop + 0.02f, -6});
    }
    for (float z : {-1.0f, -5.0f, -9.0f, -13.0f}) {
        for (float x : {-1.9f, 1.9f}) {
            // The heights stack up: the pillar fills 0 to 2.4, its cap 2.4 to 2.5, and the orb of
            // radius 0.24 centred at 2.75 starts at 2.51. Changing one height means moving the
            // pieces above it.
            AddMesh("Pillar", root, Mesh::Cylinder(0.16f, 2.4f), pillar, {x, 1.2f, z});
            AddMesh("PillarCap", root, Mesh::Cylinder(0.24f, 0.1f), orb, {x, 2.45f, z});
            AddMesh("Orb", root, Mesh::Sphere(0.24f), orb, {x, 2.75f, z});
        }
    }
    // Arches stand across the runway: a ring turned upright, its lower half under the floor.
    for (float z : {-3.0f, -7.0f, -11.0f}) {
        // The ring's inner edge at the top is at 0.3 + 1.9 - 0.07 = 2.13. The model needs to pass
        // below that, crown included, so a smaller radius has to be checked against its height.
        AddMesh("Arch", root, Mesh::Torus(1.9f, 0.07f, 48, 12), arch, {0, 0.3f, z}, {90, 0, 0});
    }

    // The showcase: a teal sphere on a pedestal, beside the end of the runway.
    auto pedestal = MakeMaterial("Pedestal", kRunway);
    AddMesh("Pedestal", root, Mesh::Cylinder(0.32f, 0.7f), pedestal, {1.45f, 0.35f, 0.6f});
    // The pedestal's top is at 0.7, and 0.7 plus the sphere's radius 0.36 gives the 1.06 used
    // here, so the sphere just rests on it.
    AddMesh(kDemoShowcaseName, root, Mesh::Sphere(0.36f, 32, 20), MakeMaterial("Showcase", kTeal),
            {1.45f, 1.06f, 0.6f});
    AddMesh("Cone", root, Mesh::Cone(0.3f, 0.7f), MakeMaterial("Cone", kGold),
            {-1.45f, 0.35f, -1.6f});
    AddMesh("Ring", root, Mesh::Torus(0.25f, 0.08f), MakeMaterial("Ring", kRose),
            {-1.45f, 0.88f, -1.6f}, {60, 20, 0});

    // Sparkles rise from the nearest orbs.
    for (float x : {-1.9f, 1.9f}) {
        GameObject* fx = GameObject::Create("Sparkles", root);
        // These coordinates repeat the pillar pair at z = -1. The orb there spans 2.51 to 2.99, so
        // particles start inside its upper part; if those pillars move, this position must move
        // with them.
        fx->transform().localPosition = {x, 2.9f, -1};
        auto* ps = fx->AddComponent<engine::ParticleSystem>();
        ps->shape = engine::ParticleShape::Cone;
        ps->radius = 0.12f;
        ps->angle = 30;
        ps->startLifetime = {1.2f, 1.8f};
        ps->startSpeed = {0.8f, 1.4f};
        ps->startSize = {0.06f, 0.12f};
        ps->startColor = {1.0f, 0.9f, 0.55f, 1};
        ps->gravityModifier = 0.06f;
        // With lifetimes of up to 1.8 seconds, 40 particles a second keep about 72 alive at most
        // in each system.
        ps->rateOverTime = 40;
        ps->simulationSpace = engine::SimulationSpace::World;
        ps->sizeOverLifetime = {1.0f, 0.3f};
        // The alpha ends at 0, so a particle fades out before it is removed instead of vanishing
        // at full strength.
        ps->colorOverLifetime = {{1, 1, 1, 1}, {1.0f, 0.6f, 0.85f, 0}};
    }
}

void BuildCameraAndLight() {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().localPosition = {0, 2.5f, 7.2f};
    // The aim is worked out from where the camera stands, so the position has to be set first. It
    // looks towards negative z, which makes the model's walk towards positive z an approach.
    cam->transform().LookAt({0, 1.05f, -1.5f});
    auto* camera = cam->AddComponent<engine::Camera>();
    camera->fieldOfView = 55;
    camera->backgroundColor = kSky;

    GameObject* sun = GameObject::Create("Sun");
    // From above, behind the camera's right shoulder, so faces towards the camera are lit.
    sun->transform().SetEulerAngles({50, 200, 0});
    auto* light = sun->AddComponent<engine::Light>();
    light->color = {1.0f, 0.95f, 0.9f, 1};
    light->intensity = 0.75f;

    // Reset has to come before the two assignments below, or it would undo them. It also clears
    // settings that an earlier scene may have left.
    engine::RenderSettings::Reset();
    engine::RenderSettings::ambientLight = {0.5f, 0.45f, 0.58f, 1};
    // The ground plane lies at 0, but the model walks on the raised runway, so shadows are laid at
    // the runway's height.
    engine::RenderSettings::groundHeight = kRunwayTop;
}

void BuildUi() {
    GameObject* canvasObject = GameObject::Create("Canvas");
    canvasObject->AddComponent<engine::Canvas>();
    GameObject* panel = engine::LoadLayout("Layouts/Demo.json", &canvasObject->transform());
    if (!panel) return;  // logged by LoadLayout
    // The panel sits at the bottom of the screen, below the runway.
    panel->transform().localPosition = {0, -620, 0};

    Transform* fillNode = panel->transform().Find("FillBar/Fill");
    Transform* buttonNode = panel->transform().Find("Button");
    // Either path may be missing from the layout, so each lookup is guarded and both failures end
    // in the single check below.
    auto* fill = fillNode ? fillNode->gameObject().GetComponent<engine::Image>() : nullptr;
    auto* button = buttonNode ? buttonNode->gameObject().GetComponent<engine::Button>() : nullptr;
    if (!fill || !button) {
        engine::LogError("Demo: Layouts/Demo.json has no FillBar/Fill image or Button");
        return;
    }
    // Each tap fills the bar a fifth further, then starts it over.
    engine::Ref<engine::Image> fillRef(fill);
    // The callback holds a Ref instead of a raw pointer, because the button could outlive the
    // image; the test inside then makes the tap do nothing.
    button->onClick.Add([fillRef] {
        if (!fillRef) return;
        float next = fillRef->fillAmount() + 0.2f;
        // The slack above 1 absorbs rounding in the repeated additions. From an empty bar, five
        // taps reach about 1.0 and are kept; the sixth would give 1.2 and goes to 0.2 instead.
        fillRef->SetFillAmount(next > 1.001f ? 0.2f : next);
    });
}

}  // namespace

GameObject* CreateModel(const char* name, Vec3 position, int look) {
    // Palettes per look; sizes of the worn items vary with it too, as different outfits do.
    static constexpr Color kDresses[] = {
        kDress, {0.35f, 0.45f, 0.9f, 1}, {0.3f, 0.75f, 0.5f, 1}, {0.95f, 0.6f, 0.2f, 1}};
    static constexpr Color kHairs[] = {
        kHair, {0.95f, 0.8f, 0.45f, 1}, {0.1f, 0.08f, 0.1f, 1}, {0.7f, 0.3f, 0.15f, 1}};
    // Wraps any look into 0 to 3, negatives included: 5 gives 1, and -1 gives (-1 + 4) % 4 = 3. A
    // plain remainder would index the palettes with -1.
    int k = ((look % 4) + 4) % 4;
    // The size uses the unwrapped look, so looks 0 and 4 share colours but differ in size, 1.0
    // against 1.24.
    float v = 1.0f + 0.06f * static_cast<float>(look);

    auto skin = MakeMaterial("Skin", kSkin);
    auto dress = MakeMaterial("Dress", kDresses[k]);
    auto hair = MakeMaterial("Hair", kHairs[k]);
    auto gold = MakeMaterial("Gold", kGold, {0.35f, 0.25f, 0.05f, 1});
    auto shoes = MakeMaterial("Shoes", kRose);

    GameObject* model = GameObject::Create(name);
    model->transform().localPosition = position;
    Transform* root = &model->transform();

    // The 13 nodes of the character rig, at their rest positions.
    Transform* hips = Node("Hips", root, {0, 1.0f, 0});
    // Positions are relative to the parent, so heights add up along the chain: the Head node rests
    // at 1.0 + 0.12 + 0.2 + 0.22 + 0.1 = 1.64 above the model's root.
    Transform* spine = Node("Spine", hips, {0, 0.12f, 0});
    Transform* chest = Node("Chest", spine, {0, 0.2f, 0});
    Transform* neck = Node("Neck", chest, {0, 0.22f, 0});
    Transform* head = Node("Head", neck, {0, 0.1f, 0});
    Transform* armL = Node("Arm_L", chest, {-0.2f, 0.18f, 0});
    Transform* forearmL = Node("Forearm_L", armL, {0, -0.28f, 0});
    Transform* armR = Node("Arm_R", chest, {0.2f, 0.18f, 0});
    Transform* forearmR = Node("Forearm_R", armR, {0, -0.28f, 0});
    Transform* legL = Node("Leg_L", hips, {-0.1f, -0.05f, 0});
    Transform* shinL = Node("Shin_L", legL, {0, -0.45f, 0});
    Transform* legR = Node("Leg_R", hips, {0.1f, -0.05f, 0});
    Transform* shinR = Node("Shin_R", legR, {0, -0.45f, 0});

    // One rigid part per node, hanging from its joint.
    AddMesh("HipsMesh", hips, Mesh::Box({0.28f, 0.16f, 0.18f}), dress, {0, 0, 0});
    AddMesh("SpineMesh", spine, Mesh::Capsule(0.1f, 0.3f), dress, {0, 0.06f, 0});
    // Turned by 90 degrees about z, the capsule lies across the shoulders. The 0.75 on z flattens
    // the chest from front to back, and since it is set on the part it leaves the neck and arms
    // alone.
    AddMesh("ChestMesh", chest, Mesh::Capsule(0.14f, 0.36f), dress, {0, 0.06f, 0}, {0, 0, 90},
            {1, 1, 0.75f});
    AddMesh("NeckMesh", neck, Mesh::Cylinder(0.045f, 0.14f), skin, {0, 0.02f, 0});
    AddMesh("HeadMesh", head, Mesh::Sphere(0.13f), skin, {0, 0.1f, 0});
    AddMesh("Arm_LMesh", armL, Mesh::Capsule(0.045f, 0.3f), skin, {0, -0.13f, 0});
    AddMesh("Forearm_LMesh", forearmL, Mesh::Capsule(0.04f, 0.28f), skin, {0, -0.12f, 0});
    AddMesh("Arm_RMesh", armR, Mesh::Capsule(0.045f, 0.3f), skin, {0, -0.13f, 0});
    AddMesh("Forearm_RMesh", forearmR, Mesh::Capsule(0.04f, 0.28f), skin, {0, -0.12f, 0});
    AddMesh("Leg_LMesh", legL, Mesh::Capsule(0.065f, 0.48f), skin, {0, -0.22f, 0});
    AddMesh("Shin_LMesh", shinL, Mesh::Capsule(0.055f, 0.46f), skin, {0, -0.22f, 0});
    AddMesh("Leg_RMesh", legR, Mesh::Capsule(0.065f, 0.48f), skin, {0, -0.22f, 0});
    AddMesh("Shin_RMesh", shinR, Mesh::Capsule(0.055f, 0.46f), skin, {0, -0.22f, 0});

    // Ten worn items: skirt, belt, hair, ponytail, heels, crown, necklace, earrings and two
    // bracelets.
    AddMesh("Skirt", hips, Mesh::Cone(0.34f * v, 0.55f, 32), dress, {0, -0.2f, 0});
    AddMesh("Belt", hips, Mesh::Torus(0.13f * v, 0.02f, 24, 8), gold, {0, 0.06f, 0}, {0, 0, 0},
            {1, 1, 0.75f});
    // Slightly larger than the head and set back. At look 0 its front reaches 0.145 - 0.025 =
    // 0.12, short of the head's 0.13, so the face stays uncovered.
    AddMesh("Hair", head, Mesh::Sphere(0.145f * v), hair, {0, 0.13f, -0.025f}, {}, {1, 0.9f, 1});
    AddMesh("Ponytail", head, Mesh::Capsule(0.05f, 0.26f * v), hair, {0, 0.02f, -0.14f},
            {-20, 0, 0});
    for (Transform* shin : {shinL, shinR}) {
        // The ankle is at 1.0 - 0.05 - 0.45 - 0.45 = 0.05 above the root, so at look 0 a shoe 0.06
        // high has its sole at 0.02.
        AddMesh("Shoe", shin, Mesh::Box({0.09f, 0.06f * v, 0.16f}), shoes, {0, -0.45f, 0.03f});
    }
    AddMesh("Crown", head, Mesh::Torus(0.075f, 0.018f * v, 24, 8), gold, {0, 0.255f, 0});
    for (int i = 0; i < 5; ++i) {
        float a = engine::kPi * 2 * static_cast<float>(i) / 5;
        // The points stand 72 degrees apart on the crown's own radius of 0.075. The first, at
        // angle 0, is at the front (x 0, z 0.075); the second is near x 0.071, z 0.023.
        AddMesh("CrownPoint", head, Mesh::Cone(0.02f, 0.07f * v, 8), gold,
                {0.075f * std::sin(a), 0.29f, 0.075f * std::cos(a)});
    }
    AddMesh("Necklace", neck, Mesh::Torus(0.07f * v, 0.012f, 24, 6), gold, {0, -0.03f, 0.01f},
            {12, 0, 0});
    for (float x : {-0.13f, 0.13f}) {
        AddMesh("Earring", head, Mesh::Sphere(0.018f * v, 8, 6), gold, {x, 0.08f, 0});
    }
    for (Transform* forearm : {forearmL, forearmR}) {
        AddMesh("Bracelet", forearm, Mesh::Torus(0.045f, 0.01f * v, 16, 6), gold, {0, -0.22f, 0});
    }
    // This sweep must follow the last AddMesh, as a part added later would not get the flag.
    for (auto* r : model->GetComponentsInChildren<engine::MeshRenderer>())
        r->castsBlobShadow = true;

    std::string error;
    auto controller =
        engine::AnimatorController::LoadFromContent("Anim/Character.controller.json", &error);
    // A missing controller is not fatal: the caller still gets the model, standing in its rest
    // pose, and need not test for null.
    if (!controller) {
        engine::LogError("Demo: the character controller did not load: ", error);
        return model;
    }
    auto* animator = model->AddComponent<engine::Animator>();
    animator->SetController(std::shared_ptr<const engine::AnimatorController>(controller));
    animator->SetBool("Walking", true);
    // Straight into the walk: no blend from idle on the first frames.
    animator->Play("Walk");
    return model;
}

void RegisterDemoScene(int buildIndex) {
    engine::SceneManager::AddScene(buildIndex, "Demo", [](engine::Scene&) {
        BuildCameraAndLight();
        BuildStage();
        // The first pass starts at -7.5 + 3.5 = -4, so the model is already well down the runway
        // when the scene opens; later passes use the whole length.
        GameObject* model = CreateModel(kDemoModelName, {0, kRunwayTop, kWalkStart + 3.5f}, 0);
        model->AddComponent<RunwayWalk>();
        BuildUi();
    });
}

}  // namespace app
