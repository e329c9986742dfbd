// The headless side of rendering: procedural meshes and meshes from glTF files, what the render
// world hands a backend, and the camera's mapping of world points to the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/platform/platform.h"
#include "engine/render/render.h"
#include "engine/testing/harness.h"

using namespace engine;

namespace {

struct ShapeCase {
    std::string name;
    // A factory and not a finished mesh, so that the mesh is built inside the running test, where
    // a failure such as an unreadable fixture is reported under that case's name.
    std::function<std::shared_ptr<const Mesh>()> make;
    Vec3 boundsMin, boundsMax;
};

// Test names and failures show the case by its name.
void PrintTo(const ShapeCase& c, std::ostream* os) {
    *os << c.name;
}

class MeshShapes : public ::testing::TestWithParam<ShapeCase> {};

// Every mesh must be lit and culled correctly: unit normals, triangles wound outwards
// (the renderer culls by winding), uvs inside the texture, bounds as asked.
TEST_P(MeshShapes, AreWoundOutwardsWithUnitNormalsAndTheirBounds) {
    const ShapeCase& c = GetParam();
    auto mesh = c.make();
    ASSERT_NE(mesh, nullptr);
    ASSERT_FALSE(mesh->indices().empty());
    // The loop below reads three indices at a time; a count that is not a multiple of three would
    // take it past the end.
    ASSERT_EQ(mesh->indices().size() % 3, 0u);
    const auto& v = mesh->vertices();
    for (const MeshVertex& vertex : v) {
        EXPECT_NEAR(Length(vertex.normal), 1.0f, 1e-4f);
        EXPECT_GE(vertex.uv.x, 0.0f);
        EXPECT_LE(vertex.uv.x, 1.0f);
        EXPECT_GE(vertex.uv.y, 0.0f);
        EXPECT_LE(vertex.uv.y, 1.0f);
    }
    // Faults are counted and reported once after the loop, so a mesh that is wrong throughout
    // gives one number and not a failure for each triangle.
    int inward = 0, degenerate = 0;
    for (size_t i = 0; i < mesh->indices().size(); i += 3) {
        // at() throws on an index beyond the vertices, which fails the test where [] would read
        // outside the array.
        const MeshVertex& a = v.at(mesh->indices()[i]);
        const MeshVertex& b = v.at(mesh->indices()[i + 1]);
        const MeshVertex& d = v.at(mesh->indices()[i + 2]);
        // The cross product points to the side from which the winding is seen as outward, and its
        // length is twice the triangle's area.
        Vec3 face = Cross(b.position - a.position, d.position - a.position);
        // A triangle without area has no direction. Its dot product would be about 0 and it would
        // be counted as inward, so it is kept apart.
        if (Length(face) < 1e-9f) {
            ++degenerate;
            continue;
        }
        // On a curved surface the three normals differ, so their sum stands for the triangle's
        // outward side. A face at right angles to it counts as inward too.
        if (Dot(face, a.normal + b.normal + d.normal) <= 0) ++inward;
    }
    EXPECT_EQ(inward, 0) << c.name;
    EXPECT_EQ(degenerate, 0) << c.name;
    for (auto [got, want] :
         {std::pair{mesh->boundsMin(), c.boundsMin}, std::pair{mesh->boundsMax(), c.boundsMax}}) {
        EXPECT_NEAR(got.x, want.x, 1e-4f) << c.name;
        EXPECT_NEAR(got.y, want.y, 1e-4f) << c.name;
        EXPECT_NEAR(got.z, want.z, 1e-4f) << c.name;
    }
}

// The bounds are those of the actual vertices, not of the ideal shape. The round shapes with 12 or
// 16 segments have vertices on both the X and Z axes, so they reach their full radius. The sphere
// raised to three segments has them at 0, 120 and 240 degrees: X runs from cos 120 = -0.5 to 1,
// and Z reaches sin 120 = 0.866 on either side.
INSTANTIATE_TEST_SUITE_P(
    Primitives, MeshShapes,
    ::testing::Values(
        ShapeCase{"box",
                  [] {
                      // Sizes are full extents centred on the origin: 1, 2, 3 gives bounds of half
                      // of each, 0.5, 1 and 1.5.
                      return Mesh::Box({1, 2, 3});
                  },
                  {-0.5f, -1, -1.5f},
                  {0.5f, 1, 1.5f}},
        ShapeCase{"sphere",
                  [] { return Mesh::Sphere(0.5f, 16, 8); },
                  {-0.5f, -0.5f, -0.5f},
                  {0.5f, 0.5f, 0.5f}},
        ShapeCase{"capsule",
                  [] { return Mesh::Capsule(0.25f, 2, 16, 4); },
                  {-0.25f, -1, -0.25f},
                  {0.25f, 1, 0.25f}},
        // Shorter than its two caps: the capsule becomes a sphere of its radius.
        ShapeCase{"short capsule",
                  [] { return Mesh::Capsule(0.5f, 0.2f, 12, 3); },
                  {-0.5f, -0.5f, -0.5f},
                  {0.5f, 0.5f, 0.5f}},
        ShapeCase{"cylinder", [] { return Mesh::Cylinder(1, 2, 12); }, {-1, -1, -1}, {1, 1, 1}},
        ShapeCase{"cone",
                  [] { return Mesh::Cone(0.5f, 1, 12); },
                  {-0.5f, -0.5f, -0.5f},
                  {0.5f, 0.5f, 0.5f}},
        ShapeCase{"torus",
                  [] { return Mesh::Torus(1, 0.25f, 16, 8); },
                  {-1.25f, -0.25f, -1.25f},
                  {1.25f, 0.25f, 1.25f}},
        ShapeCase{"plane",
                  [] {
                      // The plane lies flat at Y 0, and its second size runs along Z: 4 by 2 spans
                      // X -2 to 2 and Z -1 to 1.
                      return Mesh::Plane({4, 2}, 3);
                  },
                  {-2, 0, -1},
                  {2, 0, 1}},
        // Too few segments are raised to a usable minimum (three around, two rings) instead
        // of collapsing: a double pyramid on a triangle.
        ShapeCase{"degenerate sphere",
                  [] { return Mesh::Sphere(1, 0, 0); },
                  {-0.5f, -1, -0.8660254f},
                  {1, 1, 0.8660254f}}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "short
        // capsule" becomes "short_capsule". Names must also differ within one instantiation.
        std::string n = info.param.name;
        std::replace(n.begin(), n.end(), ' ', '_');
        return n;
    });

// A five-pointed star, tips at radius 1 and notches at 0.4, its first tip straight up.
std::vector<Vec2> Star() {
    std::vector<Vec2> out;
    for (int i = 0; i < 10; ++i) {
        // Ten points 36 degrees apart, counter-clockwise from 90 degrees, with even ones as tips.
        // Point 2 is at 162 degrees, X -0.951, the star's widest; point 4 is at 234 degrees, Y
        // -0.809, its lowest. These are the sizes in kStarX and kStarBottom.
        float a = kPi / 2 + kPi * static_cast<float>(i) / 5;
        float r = i % 2 ? 0.4f : 1.0f;
        out.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return out;
}

// A missing file or one that does not parse is reported here with its address and gives null, on
// which the shape test stops. When the file could not be read, the error text stays empty.
std::shared_ptr<const Mesh> GltfFixture(const std::string& address) {
    std::string path = std::string(CATWALK_TEST_FIXTURES) + "/assets/" + address;
    std::string error;
    auto bytes = ReadFile(path);
    auto mesh = bytes ? Mesh::FromGltf(*bytes, path, error) : nullptr;
    EXPECT_NE(mesh, nullptr) << address << ": " << error;
    return mesh;
}

// Star tips: +-sin 72 across, cos 144 at the bottom.
constexpr float kStarX = 0.95105652f, kStarBottom = -0.80901699f;

// Runs the same checks as the primitives, on shapes made from outlines, profiles, paths and files.
// For the glTF cases the winding check has extra weight: mirroring one axis turns triangles inside
// out unless their order is reversed as well.
INSTANTIATE_TEST_SUITE_P(
    BuiltFromPoints, MeshShapes,
    ::testing::Values(
        ShapeCase{"open lathe",
                  [] {
                      // Profile points are radius and height, turned round the Y axis. The largest
                      // radius, 0.5, sets the X and Z bounds, and the heights 0.4 and -0.6 set Y.
                      return Mesh::Lathe({{0.15f, 0.4f}, {0.3f, 0}, {0.5f, -0.6f}}, 32);
                  },
                  {-0.5f, -0.6f, -0.5f},
                  {0.5f, 0.4f, 0.5f}},
        ShapeCase{"closed lathe",
                  [] {
                      // The profile starts and ends at radius 0, so the ends are closed. On the
                      // axis a ring shrinks to a point and one of the two triangles of each quad
                      // would have no area; the degenerate count makes sure none is left in.
                      return Mesh::Lathe({{0, 0.5f}, {0.3f, 0.5f}, {0.3f, -0.5f}, {0, -0.5f}});
                  },
                  {-0.3f, -0.5f, -0.3f},
                  {0.3f, 0.5f, 0.3f}},
        // Half a turn, from +X round by +Z to -X.
        ShapeCase{"half lathe",
                  [] {
                      return Mesh::Lathe({{0.5f, 1}, {0.5f, -1}}, 16, 180);
                  },
                  {-0.5f, -1, 0},
                  {0.5f, 1, 0.5f}},
        ShapeCase{"star",
                  [] { return Mesh::Extrude(Star(), 0.2f); },
                  {-kStarX, kStarBottom, -0.1f},
                  {kStarX, 1, 0.1f}},
        // The bevel rounds the rim inside the outline: the silhouette keeps its size.
        ShapeCase{"bevelled star",
                  [] { return Mesh::Extrude(Star(), 0.2f, 0.03f, 3); },
                  {-kStarX, kStarBottom, -0.1f},
                  {kStarX, 1, 0.1f}},
        ShapeCase{"chamfered clockwise square",
                  [] {
                      // These corners run clockwise, up the left side and across the top, while
                      // the star runs counter-clockwise. Both must come out facing outwards, so
                      // the result may not depend on the outline's direction.
                      return Mesh::Extrude(
                          {{-0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}}, 0.3f, 0.05f,
                          1);
                  },
                  {-0.5f, -0.5f, -0.15f},
                  {0.5f, 0.5f, 0.15f}},
        ShapeCase{"tube",
                  [] {
                      // The radius widens Y and Z but not X, which stays exactly 0 to 2: the ends
                      // are flat and do not bulge past the path's points.
                      return Mesh::Tube({{0, 0, 0}, {2, 0, 0}}, 0.5f, 16);
                  },
                  {0, -0.5f, -0.5f},
                  {2, 0.5f, 0.5f}},
        // Far more rings than points: every one of the 99 spans is there.
        ShapeCase{"long tube",
                  [] {
                      std::vector<Vec3> path;
                      // A hundred points one unit apart end at X 99, so a tube cut short would
                      // miss its upper bound.
                      for (int i = 0; i < 100; ++i)
                          path.push_back({static_cast<float>(i), 0, 0});
                      return Mesh::Tube(path, 0.5f, 4, 8);
                  },
                  {0, -0.5f, -0.5f},
                  {99, 0.5f, 0.5f}},
        ShapeCase{"tapered tube",
                  [] {
                      // With an end radius of 0 the last ring is a single point at Z 2, where
                      // again no triangle without area may remain.
                      return Mesh::TubeTapered({{0, 0, 0}, {0, 0, 2}}, 0.2f, 0, 8);
                  },
                  {-0.2f, -0.2f, 0},
                  {0.2f, 0.2f, 2}},
        // Placed by its node at (1, 2, 3), with X mirrored into the engine's axes.
        ShapeCase{"gltf quad",
                  [] { return GltfFixture("Models/quad.gltf"); },
                  {-1.5f, 1.5f, 3},
                  {-0.5f, 2.5f, 3}},
        ShapeCase{"gltf cube",
                  [] { return GltfFixture("Models/cube.glb"); },
                  {-1.5f, 0.5f, -0.5f},
                  {0.5f, 1.5f, 0.5f}}),
    [](const auto& info) {
        std::string n = info.param.name;
        std::replace(n.begin(), n.end(), ' ', '_');
        return n;
    });

TEST(MeshCache, SameParametersShareAMeshWhileItIsHeld) {
    auto a = Mesh::Sphere(0.3f, 12, 6);
    auto b = Mesh::Sphere(0.3f, 12, 6);
    auto c = Mesh::Sphere(0.3f, 12, 7);
    // The shape has to be part of what identifies a cached mesh, or this box would be handed the
    // sphere stored under the same three numbers.
    auto box = Mesh::Box({0.3f, 12, 6});  // same numbers, another shape
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_NE(a->id(), box->id());
    // The id is copied while the mesh is still alive. Both holders are then released, since one
    // left over would keep the mesh shared.
    uint64_t id = a->id();
    a.reset();
    b.reset();
    // Ids are compared, not pointers, because the allocator may place the new mesh at the old
    // one's address. A different id shows that the mesh was built again and that ids are not
    // reused with the parameters.
    EXPECT_NE(Mesh::Sphere(0.3f, 12, 6)->id(), id);
}

// [SECTION] Render world

struct Visible {
    // Belongs to its GameObject, so it dangles once that object is destroyed.
    MeshRenderer* renderer;
    std::shared_ptr<Material> material;
};

// Every call makes its own material, so a draw can be traced to its renderer by the material's
// address even where meshes are shared.
Visible AddRenderer(const char* name) {
    auto* r = GameObject::Create(name)->AddComponent<MeshRenderer>();
    r->mesh = Mesh::Box();
    r->material = std::make_shared<Material>();
    return {r, r->material};
}

// Counts the draws of a fresh collection; a null mesh means all of them.
int Collected(const Mesh* mesh = nullptr) {
    std::vector<MeshDraw> draws;
    RenderWorld::Collect(draws);
    if (!mesh) return static_cast<int>(draws.size());
    return static_cast<int>(std::count_if(draws.begin(), draws.end(),
                                          [mesh](const MeshDraw& d) { return d.mesh == mesh; }));
}

TEST(RenderWorld, CollectsOnlyLiveRenderersWithSomethingToDraw) {
    engine::testing::Harness h;
    h.Boot([](Scene&) {});
    Visible shown = AddRenderer("Shown");
    Visible hidden = AddRenderer("Hidden");
    Visible disabled = AddRenderer("Disabled");
    Visible inactive = AddRenderer("Inactive");
    Visible meshless = AddRenderer("Meshless");
    Visible empty = AddRenderer("Empty");
    // Five of the six renderers are each given one different reason not to be drawn, so a draw too
    // many points to a single missing condition.
    hidden.material->invisible = true;
    disabled.renderer->SetEnabled(false);
    inactive.renderer->gameObject().SetActive(false);
    meshless.renderer->mesh = nullptr;
    empty.renderer->mesh = Mesh::Lathe({{0.5f, 0}});  // one point: nothing to draw

    std::vector<MeshDraw> draws;
    RenderWorld::Collect(draws);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].material, shown.material.get());

    // Changes show up in the next collection, both ways.
    hidden.material->invisible = false;
    disabled.renderer->SetEnabled(true);
    inactive.renderer->gameObject().SetActive(true);
    shown.renderer->gameObject().SetActive(false);
    // The hidden, disabled and inactive ones are back and the first one is gone, which makes
    // three; the meshless and empty ones still give no draw.
    EXPECT_EQ(Collected(), 3);
    DestroyImmediate(&disabled.renderer->gameObject());
    EXPECT_EQ(Collected(), 2);
    // Live means enabled on an active object, whether or not there is anything to draw. Of six,
    // one is destroyed and "Shown" is inactive, which leaves four.
    EXPECT_EQ(RenderWorld::liveRendererCount(), 4);  // the meshless and empty ones are live
}

TEST(RenderWorld, DrawsCarryTheWorldTransformAndTheirTreeRoot) {
    engine::testing::Harness h;
    h.Boot([](Scene&) {});
    GameObject* root = GameObject::Create("Model");
    root->transform().localPosition = {1, 0, 0};
    GameObject* part = GameObject::Create("Head", &root->transform());
    part->transform().localPosition = {0, 2, 0};
    auto* r = part->AddComponent<MeshRenderer>();
    r->mesh = Mesh::Sphere();
    r->material = std::make_shared<Material>();
    r->castsBlobShadow = true;

    std::vector<MeshDraw> draws;
    RenderWorld::Collect(draws);
    ASSERT_EQ(draws.size(), 1u);
    // The part's own offset (0, 2, 0) is added to its parent's (1, 0, 0), so the draw stands at
    // (1, 2, 0). Its root is the parent's transform, not that of the part that holds the renderer.
    Vec3 p = draws[0].localToWorld.Translation();
    EXPECT_FLOAT_EQ(p.x, 1);
    EXPECT_FLOAT_EQ(p.y, 2);
    EXPECT_EQ(draws[0].root, &root->transform());
    EXPECT_TRUE(draws[0].castsBlobShadow);
}

TEST(RenderWorld, SurvivingObjectsAreDrawnAfterASceneChange) {
    engine::testing::Harness h;
    // Registered before the boot so that LoadScene(1) can find it by number. The builder does not
    // run until then, which is why two draws and not three are counted after the boot.
    SceneManager::AddScene(1, "Next", [](Scene&) { AddRenderer("NextScene"); });
    h.Boot([](Scene&) {
        AddRenderer("Old");
        DontDestroyOnLoad(&AddRenderer("Kept").renderer->gameObject());
    });
    EXPECT_EQ(Collected(), 2);
    SceneManager::LoadScene(1);
    std::vector<MeshDraw> draws;
    RenderWorld::Collect(draws);
    EXPECT_EQ(draws.size(), 2u);  // "Kept" and "NextScene"; "Old" went with its scene
}

// [SECTION] Camera

TEST(Camera, MainPrefersTheTaggedCameraAndMapsRightToTheRight) {
    engine::testing::Harness h;
    h.Boot([](Scene&) {});
    auto* other = GameObject::Create("Other")->AddComponent<Camera>();
    // Without a tagged camera, an untagged one that is enabled serves as the main camera.
    EXPECT_EQ(Camera::main(), other);
    GameObject* go = GameObject::Create("Main");
    go->tag = "MainCamera";
    auto* cam = go->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), cam);

    // Looking down -Z from +Z: the camera's right is world -X.
    go->transform().localPosition = {0, 0, 10};
    go->transform().LookAt({0, 0, 0});
    // On a 540 by 960 screen the point looked at lands in the middle, 270 and 480. Z is the
    // distance in front of the camera, here 10, and turns negative behind it.
    Vec3 center = cam->WorldToScreenPoint({0, 0, 0}, 540, 960);
    EXPECT_NEAR(center.x, 270, 1e-3f);
    EXPECT_NEAR(center.y, 480, 1e-3f);
    EXPECT_NEAR(center.z, 10, 1e-4f);
    // right() is a direction of length 1, used here as a point. That works because the camera
    // looks at the origin, so the point lies one unit to the right of the screen's centre.
    Vec3 right = cam->WorldToScreenPoint(go->transform().right(), 540, 960);
    Vec3 up = cam->WorldToScreenPoint({0, 1, 0}, 540, 960);
    EXPECT_GT(right.x, 270);
    EXPECT_LT(cam->WorldToScreenPoint({1, 0, 0}, 540, 960).x, 270);
    EXPECT_GT(up.y, 480);
    EXPECT_LT(cam->WorldToScreenPoint({0, 0, 20}, 540, 960).z, 0);  // behind

    // A disabled camera is passed over in spite of its tag, and the choice falls back to the other
    // one.
    cam->SetEnabled(false);
    EXPECT_EQ(Camera::main(), other);
}

// Points projected together are each projected on its own: one on the camera's plane (the
// screen's centre, z 0) or behind it does not disturb the points after it.
TEST(Camera, PointsProjectedTogetherAreEachProjectedOnTheirOwn) {
    engine::testing::Harness h;
    h.Boot([](Scene&) {});
    auto* cam = GameObject::Create("Cam")->AddComponent<Camera>();
    cam->transform().localPosition = {0, 0, 10};
    cam->transform().LookAt({0, 0, 0});
    // With the camera at Z 10, point 1 lies on its plane and point 2 behind it. Point 3 repeats
    // point 0, so anything carried over from the two odd ones would show as a difference.
    const Vec3 world[] = {{0, 0, 0}, {0, 0, 10}, {0, 0, 20}, {0, 0, 0}, {0, 1, 0}};
    Vec3 screen[std::size(world)];
    cam->WorldToScreenPoints(world, screen, 540, 960);
    for (size_t i : {0u, 3u}) {
        EXPECT_NEAR(screen[i].x, 270, 1e-3f) << "point " << i;
        EXPECT_NEAR(screen[i].y, 480, 1e-3f) << "point " << i;
        EXPECT_NEAR(screen[i].z, 10, 1e-4f) << "point " << i;
    }
    // Compared exactly: a point on the plane has no depth to divide by, so its result is a set
    // value and not a rounded one.
    EXPECT_EQ(screen[1].x, 270);
    EXPECT_EQ(screen[1].y, 480);
    EXPECT_EQ(screen[1].z, 0);
    EXPECT_LT(screen[2].z, 0);
    EXPECT_GT(screen[4].y, 480);
    EXPECT_NEAR(screen[4].x, 270, 1e-3f);
}

// The matrices are kept between reads, so a read after any change must show it. Each case
// changes one thing after a first read and compares with a fresh camera that stands where the
// changed one now stands and has its settings.
TEST(Camera, MatricesFollowEveryChangeOfPlaceAndSettings) {
    engine::testing::Harness h;
    h.Boot([](Scene&) {});
    // The camera hangs under a rig because its view must also follow changes made to a parent,
    // which do not touch the camera's own transform.
    GameObject* rig = GameObject::Create("Rig");
    GameObject* go = GameObject::Create("Camera", &rig->transform());
    go->transform().localPosition = {0, 2, -10};
    auto* cam = go->AddComponent<Camera>();
    float aspect = 0.5625f;
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    // Changes add up from case to case and are not undone: by "rig turned" the camera has also
    // been moved and turned. The order does not matter to the check, since the fresh camera copies
    // the state of the moment.
    const Case cases[] = {
        {"moved",
         [&] {
             go->transform().localPosition = {3, 1, -6};
         }},
        {"turned",
         [&] {
             go->transform().SetEulerAngles({10, 20, 0});
         }},
        {"rig moved",
         [&] {
             rig->transform().localPosition = {0, 0, 4};
         }},
        {"rig turned",
         [&] {
             rig->transform().SetEulerAngles({0, -35, 0});
         }},
        {"field of view", [&] { cam->fieldOfView = 35; }},
        {"near plane", [&] { cam->nearClipPlane = 0.5f; }},
        {"far plane", [&] { cam->farClipPlane = 50; }},
        {"aspect", [&] { aspect = 1.5f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // These reads fill the kept matrices. Without them the reads after the change would be
        // computed anew and could not show a stale value.
        cam->ViewMatrix();
        cam->ProjectionMatrix(aspect);
        c.change();
        GameObject* freshGo = GameObject::Create("Fresh");
        // World place and rotation are copied, not local ones, because the fresh camera has no
        // parent.
        freshGo->transform().SetPosition(go->transform().position());
        freshGo->transform().SetRotation(go->transform().rotation());
        auto* fresh = freshGo->AddComponent<Camera>();
        fresh->fieldOfView = cam->fieldOfView;
        fresh->nearClipPlane = cam->nearClipPlane;
        fresh->farClipPlane = cam->farClipPlane;
        Mat4 view = cam->ViewMatrix(), freshView = fresh->ViewMatrix();
        Mat4 proj = cam->ProjectionMatrix(aspect), freshProj = fresh->ProjectionMatrix(aspect);
        for (int i = 0; i < 16; ++i) {
            // The view gets the wider tolerance because it goes through the rig's transform and
            // gathers rounding on the way; the projections are computed from identical numbers.
            EXPECT_NEAR(view.m[i], freshView.m[i], 1e-4f) << "view entry " << i;
            EXPECT_NEAR(proj.m[i], freshProj.m[i], 1e-6f) << "projection entry " << i;
        }
        // Removed before the next case, so that fresh cameras do not pile up in the scene.
        DestroyImmediate(freshGo);
    }
}

}  // namespace
