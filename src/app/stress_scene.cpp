/*
 * Registers a scene that puts a fixed load on the engine: a row of models, coloured props on a
 * floor, one large particle burst and a grid of UI cards. The amounts come from the kStress
 * constants, while positions, prop colours, timer fills and labels are computed from loop indices,
 * so they repeat from build to build. The builder callback sets up camera, light and render
 * settings first, then adds each group in turn.
 */
#include "app/stress_scene.h"

#include <string>

#include "app/demo_scene.h"
#include "engine/core/scene.h"
#include "engine/particles/particles.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"

namespace app {

using engine::Color;
using engine::GameObject;
using engine::Mesh;
using engine::Vec3;

namespace {

void BuildDecorations() {
    // Six kinds of prop in ten colours: a map's worth of pillars, lamps and plants.
    std::shared_ptr<const Mesh> meshes[] = {
        Mesh::Cylinder(0.15f, 2.0f),   Mesh::Sphere(0.3f),       Mesh::Cone(0.4f, 1.0f),
        Mesh::Box({0.6f, 0.6f, 0.6f}), Mesh::Torus(0.4f, 0.08f), Mesh::Capsule(0.2f, 1.0f)};
    GameObject* props = GameObject::Create("Props");
    for (int i = 0; i < kStressDecorations; ++i) {
        GameObject* go = GameObject::Create("Prop", &props->transform());
        // Even props go left and odd ones right, each pair sharing a row 0.7 further back. Prop 5
        // lands at x = 2 + 0.5 * 2 = 3 and z = 2 - 0.7 * 2 = 0.6.
        float side = i % 2 ? 1.0f : -1.0f;
        go->transform().localPosition = {side * (2.0f + 0.5f * static_cast<float>(i % 3)), 0.5f,
                                         2.0f - 0.7f * static_cast<float>(i / 2)};
        auto* r = go->AddComponent<engine::MeshRenderer>();
        r->mesh = meshes[i % 6];
        // Props of one kind share a mesh, but each gets a material of its own, even where the
        // colour repeats.
        r->material = std::make_shared<engine::Material>();
        // `t` runs from 0 to 0.9, taking red up from 0.5 to 0.95 and blue down from 1 to 0.55.
        float t = static_cast<float>(i % 10) / 10.0f;
        r->material->color = {0.5f + 0.5f * t, 0.6f, 1.0f - 0.5f * t, 1};
    }
    GameObject* floor = GameObject::Create("Floor");
    auto* r = floor->AddComponent<engine::MeshRenderer>();
    r->mesh = Mesh::Plane({40, 60});
    r->material = std::make_shared<engine::Material>();
    r->material->color = {0.8f, 0.72f, 0.93f, 1};
}

void BuildParticles() {
    // One burst that lives for the whole run, so the count stays put.
    GameObject* fx = GameObject::Create("Confetti");
    fx->transform().localPosition = {0, 2, -4};
    auto* ps = fx->AddComponent<engine::ParticleSystem>();
    // Without looping the burst cannot fire again, and the zero rate below adds no particles
    // between, so the burst at time 0 is the only source.
    ps->looping = false;
    ps->duration = 1;
    ps->rateOverTime = 0;
    ps->bursts = {{0, kStressParticles}};
    // Both ends of the range are equal, so no particle dies earlier than the others and thins the
    // load.
    ps->startLifetime = {1000, 1000};
    ps->startSpeed = {0.05f, 0.2f};
    ps->startSize = {0.05f, 0.12f};
    ps->shape = engine::ParticleShape::Box;
    ps->boxSize = {4, 3, 8};
    ps->startColor = {1.0f, 0.85f, 0.5f, 0.9f};
}

void BuildUi() {
    // Fifty cards of three nodes each: a frame, a radial timer, a label.
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<engine::Canvas>();
    // Integer division drops a remainder, so a node count that is not a multiple of 3 builds
    // slightly fewer nodes. The canvas itself is not counted.
    for (int i = 0; i < kStressUiNodes / 3; ++i) {
        engine::UINode* card = engine::CreateUINode("Card", &canvas->transform(), {190, 110});
        // Five columns centred on x = 0, with rows going down from 880. Card 7 is column 2, row 1,
        // at (0, 755); the steps leave gaps of 25 and 15 between cards.
        card->transform().localPosition = {-430.0f + 215.0f * static_cast<float>(i % 5),
                                           880.0f - 125.0f * static_cast<float>(i / 5), 0};
        card->gameObject().AddComponent<engine::Image>()->color = {0.12f, 0.1f, 0.18f, 0.85f};
        engine::UINode* timer = engine::CreateUINode("Timer", &card->transform(), {60, 60});
        timer->transform().localPosition = {-55, 0, 0};
        auto* image = timer->gameObject().AddComponent<engine::Image>();
        image->color = {0.95f, 0.4f, 0.65f, 1};
        image->type = engine::Image::Type::Filled;
        image->fillMethod = engine::FillMethod::Radial360;
        // Fills cycle from 0.1 to 1.0, so no timer is empty.
        image->SetFillAmount(static_cast<float>(i % 10 + 1) / 10.0f);
        engine::UINode* label = engine::CreateUINode("Label", &card->transform(), {110, 60});
        label->transform().localPosition = {35, 0, 0};
        auto* text = label->gameObject().AddComponent<engine::Text>();
        // Spreads the labels over different numbers of digits: card 1 shows 37, card 27 shows 999
        // and card 28 wraps to 36.
        text->text = std::to_string(i * 37 % 1000);
        text->fontSize = 40;
        text->bold = true;
    }
}

}  // namespace

void RegisterStressScene(int buildIndex) {
    engine::SceneManager::AddScene(buildIndex, "Stress", [](engine::Scene&) {
        GameObject* cam = GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        cam->transform().localPosition = {0, 3, 7};
        // The aim depends on where the camera stands, so the position is set first.
        cam->transform().LookAt({0, 1, -3});
        cam->AddComponent<engine::Camera>()->backgroundColor = {0.99f, 0.83f, 0.87f, 1};
        GameObject* sun = GameObject::Create("Sun");
        sun->transform().SetEulerAngles({50, 200, 0});
        sun->AddComponent<engine::Light>()->intensity = 0.75f;
        engine::RenderSettings::Reset();

        for (int i = 0; i < kStressRigs; ++i) {
            // The models form a diagonal going away from the camera: model 2 stands at (0.5, 0,
            // -2).
            CreateModel("Model", {-1.5f + static_cast<float>(i), 0, -1.0f * static_cast<float>(i)},
                        i);
        }
        BuildDecorations();
        BuildParticles();
        BuildUi();
    });
}

}  // namespace app
