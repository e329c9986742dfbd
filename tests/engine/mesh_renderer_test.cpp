// MeshRenderer read from prefab documents: every mesh kind, materials inline and by address,
// glTF meshes arriving a frame later, and entries with bad fields skipped whole.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "engine/assets/assets.h"
#include "engine/assets/prefab.h"
#include "engine/core/log.h"
#include "engine/render/render.h"
#include "engine/testing/harness.h"

namespace engine {
namespace {

using nlohmann::json;

// Assets keeps its content root behind static calls, so the value outlives each test. SetUp points
// it at the fixtures and TearDown puts the normal root back; without that, later tests in the same
// process would look for their assets among the fixtures.
class MeshRendererDataTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The root is set before Boot, so whatever asks for an asset during or after boot already
        // sees the fixtures.
        Assets::SetContentRoot(CATWALK_TEST_FIXTURES "/assets");
        h.Boot([](Scene&) {});
    }
    void TearDown() override { Assets::SetContentRoot(CATWALK_CONTENT_DIR); }

    // Instantiates a prefab whose root carries one MeshRenderer entry of `fields`.
    GameObject* InstantiateEntry(const std::string& fields) {
        // The type is added here, so a case spells out just the fields it is about. json::parse
        // throws on malformed text, which ends the test as a failure.
        json entry = json::parse(fields);
        entry["type"] = "MeshRenderer";
        // json::array spells out a one-element list; braces alone round a single json value can be
        // taken as a copy of that value.
        json doc = {{"name", "Piece"}, {"components", json::array({entry})}};
        std::string error;
        auto prefab = Prefab::FromJson("Piece", doc, error);
        // EXPECT and not ASSERT, because ASSERT macros return without a value and this function
        // has one to return. The null handed back on failure is what the callers' own ASSERT_NE
        // stops on.
        EXPECT_NE(prefab, nullptr) << error;
        return prefab ? Instantiate(*prefab) : nullptr;
    }

    testing::Harness h;
};

// The tolerance is absolute, a thousandth of a unit per axis, which absorbs rounding in generated
// vertices. The label tells a failed minimum from a failed maximum.
void ExpectNear(Vec3 actual, Vec3 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-3f) << what;
}

// Needs no Step: generated shapes have their mesh as soon as Instantiate returns, unlike the glTF
// meshes further down.
TEST_F(MeshRendererDataTest, EveryMeshKindBuildsItsShapeWithTheBoundsItsParametersGive) {
    struct Case {
        const char* fields;
        MeshShape shape;
        Vec3 min, max;
    };
    // The bounds follow from the parameters by hand. The torus reaches 0.5 + 0.1 = 0.6 sideways
    // and just its tube radius, 0.1, up and down. The capsule's height of 1 includes its caps,
    // hence -0.5 to 0.5. The lathe swept by 90 degrees fills one quarter, so x and z run from 0 to
    // 0.3 and not from -0.3. The extrusion is centred on z, depth 0.2 giving -0.1 to 0.1, and its
    // bevel stays within the outline.
    const Case cases[] = {
        {R"({"mesh": {"shape": "Box", "size": [1, 2, 3]}})",
         MeshShape::Box,
         {-0.5f, -1, -1.5f},
         {0.5f, 1, 1.5f}},
        {R"({"mesh": {"shape": "Sphere", "radius": 0.25, "segments": 16, "rings": 8}})",
         MeshShape::Sphere,
         {-0.25f, -0.25f, -0.25f},
         {0.25f, 0.25f, 0.25f}},
        {R"({"mesh": {"shape": "Capsule", "radius": 0.2, "height": 1}})",
         MeshShape::Capsule,
         {-0.2f, -0.5f, -0.2f},
         {0.2f, 0.5f, 0.2f}},
        {R"({"mesh": {"shape": "Cylinder", "radius": 0.3, "height": 0.8}})",
         MeshShape::Cylinder,
         {-0.3f, -0.4f, -0.3f},
         {0.3f, 0.4f, 0.3f}},
        {R"({"mesh": {"shape": "Cone", "radius": 0.4, "height": 0.6, "segments": 8}})",
         MeshShape::Cone,
         {-0.4f, -0.3f, -0.4f},
         {0.4f, 0.3f, 0.4f}},
        {R"({"mesh": {"shape": "Torus", "radius": 0.5, "tube": 0.1}})",
         MeshShape::Torus,
         {-0.6f, -0.1f, -0.6f},
         {0.6f, 0.1f, 0.6f}},
        {R"({"mesh": {"shape": "Plane", "size": [2, 4], "subdivisions": 3}})",
         MeshShape::Plane,
         {-1, 0, -2},
         {1, 0, 2}},
        {R"({"mesh": {"shape": "Lathe", "profile": [[0, 1], [0.5, 0.5], [0, 0]],
                      "segments": 16}})",
         MeshShape::Lathe,
         {-0.5f, 0, -0.5f},
         {0.5f, 1, 0.5f}},
        {R"({"mesh": {"shape": "Lathe", "profile": [[0.3, 0.2], [0.3, 0]], "segments": 8,
                      "sweep": 90}})",
         MeshShape::Lathe,
         {0, 0, 0},
         {0.3f, 0.2f, 0.3f}},
        {R"({"mesh": {"shape": "Extrusion", "outline": [[0, 0], [1, 0], [1, 1], [0, 1]],
                      "depth": 0.2, "bevel": 0.02, "bevelSteps": 3}})",
         MeshShape::Extrusion,
         {0, 0, -0.1f},
         {1, 1, 0.1f}},
        {R"({"mesh": {"shape": "Tube", "path": [[0, 0, 0], [0, 1, 0]], "radius": 0.1,
                      "radialSegments": 4}})",
         MeshShape::Tube,
         {-0.1f, 0, -0.1f},
         {0.1f, 1, 0.1f}},
        {R"({"mesh": {"shape": "Tube", "path": [[0, 0, 0], [0, 0, 2]], "startRadius": 0.2,
                      "endRadius": 0, "radialSegments": 4, "samplesPerSpan": 2}})",
         MeshShape::Tube,
         {-0.2f, -0.2f, 0},
         {0.2f, 0.2f, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        GameObject* piece = InstantiateEntry(c.fields);
        // A failed ASSERT leaves the whole test, so the remaining cases do not run; the EXPECT
        // checks below let the loop go on.
        ASSERT_NE(piece, nullptr);
        auto* renderer = piece->GetComponent<MeshRenderer>();
        ASSERT_NE(renderer, nullptr);
        ASSERT_NE(renderer->mesh, nullptr);
        EXPECT_EQ(renderer->mesh->shape(), c.shape);
        // Bounds alone could be right for a mesh with no triangles, so the index list is checked
        // too.
        EXPECT_FALSE(renderer->mesh->indices().empty());
        ExpectNear(renderer->mesh->boundsMin(), c.min, "bounds min");
        ExpectNear(renderer->mesh->boundsMax(), c.max, "bounds max");
        // No material given: plain white, and drawn.
        ASSERT_NE(renderer->material, nullptr);
        EXPECT_EQ(renderer->material->color, Color::White());
        DestroyImmediate(piece);
    }
    // Checked once after the loop, so a line logged by any case fails here, though without that
    // case's trace.
    EXPECT_TRUE(h.log().Lines().empty());
}

// The color has four numbers and the emission three, which covers both accepted lengths.
TEST_F(MeshRendererDataTest, InlineMaterialAndShadowFlagAreTheRenderersOwn) {
    GameObject* piece = InstantiateEntry(R"({"mesh": {"shape": "Sphere"},
        "material": {"color": [1, 0.5, 0.25, 0.5], "emission": [0.1, 0.2, 0.3],
                     "transparent": true},
        "castsBlobShadow": true})");
    ASSERT_NE(piece, nullptr);
    auto* renderer = piece->GetComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    ASSERT_NE(renderer->material, nullptr);
    // The extra parentheses keep the preprocessor from splitting the macro's arguments at the
    // commas inside the braces.
    EXPECT_EQ(renderer->material->color, (Color{1, 0.5f, 0.25f, 0.5f}));
    // Three numbers leave alpha to its default of 1.
    EXPECT_EQ(renderer->material->emission, (Color{0.1f, 0.2f, 0.3f, 1}));
    EXPECT_TRUE(renderer->material->transparent);
    EXPECT_TRUE(renderer->castsBlobShadow);
}

TEST_F(MeshRendererDataTest, GltfMeshAndMaterialAddressArriveAFrameLaterAndAreShared) {
    const char* fields =
        R"({"mesh": {"gltf": "Models/cube.glb"}, "material": "Materials/Rose.mat"})";
    // Both pieces are made before any Step, so the second asks for the assets while the first is
    // still waiting.
    GameObject* first = InstantiateEntry(fields);
    GameObject* second = InstantiateEntry(fields);
    ASSERT_TRUE(first && second);
    auto* a = first->GetComponent<MeshRenderer>();
    auto* b = second->GetComponent<MeshRenderer>();
    ASSERT_TRUE(a && b);
    // Until the loads arrive the renderer exists with null mesh and material, so code that reads a
    // renderer has to cope with both being null.
    EXPECT_EQ(a->mesh, nullptr);
    EXPECT_EQ(a->material, nullptr);
    h.Step();
    ASSERT_NE(a->mesh, nullptr);
    EXPECT_EQ(a->mesh->shape(), MeshShape::Gltf);
    ASSERT_NE(a->material, nullptr);
    EXPECT_EQ(a->material->name, "Rose");
    // Pointer equality, not equal contents: both renderers hold the same material and the same
    // mesh, so a change made through one would show on the other.
    EXPECT_EQ(a->material, b->material);
    EXPECT_EQ(a->mesh, b->mesh);
}

TEST_F(MeshRendererDataTest, RendererDestroyedBeforeItsLoadsArriveIsLeftAlone) {
    GameObject* piece = InstantiateEntry(R"({"mesh": {"gltf": "Models/cube.glb"}})");
    ASSERT_NE(piece, nullptr);
    // The load has been requested but not delivered, since delivery happens in the Step below. Its
    // completion must not write to the renderer that is gone.
    DestroyImmediate(piece);
    h.Step();
    EXPECT_EQ(RenderWorld::liveRendererCount(), 0);
    EXPECT_FALSE(h.log().Contains(LogLevel::Error, ""));
}

TEST_F(MeshRendererDataTest, EntryWithABadFieldIsSkippedWithItsPathInTheWarning) {
    struct Case {
        const char* fields;
        const char* warning;
    };
    // Each warning is matched as part of a line, and the path in it leads to the bad value. List
    // positions count from 0: in the profile [[0, 1], [0.5]] the second point lacks its y, so the
    // path ends in profile/1. The tube case gives radius together with endRadius, which exclude
    // each other. A flag given as the number 1 is refused, not converted.
    const Case cases[] = {
        {R"({"mesh": {"shape": "Pyramid"}})", "\"mesh/shape\": expected \"Box\""},
        {R"({"mesh": {"radius": 1}})", "\"mesh\": expected a \"shape\" or a \"gltf\" address"},
        {R"({"mesh": {"shape": "Sphere", "radius": "big"}})", "\"mesh/radius\": expected a number"},
        {R"({"mesh": {"shape": "Sphere", "segments": 100000}})", "\"mesh/segments\""},
        {R"({"mesh": {"shape": "Box", "size": [1, 2]}})", "\"mesh/size\": expected [x, y, z]"},
        {R"({"mesh": {"shape": "Lathe", "profile": [[0, 1], [0.5]]}})",
         "\"mesh/profile/1\": expected [r, y]"},
        {R"({"mesh": {"shape": "Extrusion"}})", "\"mesh/outline\": missing"},
        {R"({"mesh": {"shape": "Tube", "path": [[0, 0, 0], [0, 1]]}})", "\"mesh/path/1\""},
        {R"({"mesh": {"shape": "Tube", "path": [[0, 0, 0], [0, 1, 0]], "radius": 0.1,
                      "endRadius": 0}})",
         "\"mesh/radius\": give"},
        {R"({"mesh": {"gltf": 3}})", "\"mesh/gltf\": expected a string"},
        {R"({"mesh": {"shape": "Box"}, "material": {"color": "red"}})", "\"material/color\""},
        {R"({"mesh": {"shape": "Box"}, "material": 7})", "\"material\": expected a material"},
        {R"({"mesh": {"shape": "Box"}, "castsBlobShadow": 1})", "\"castsBlobShadow\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        // A capture per case, made before the prefab is read; one shared by the loop would break
        // the single-line check from the second case on.
        LogCapture log;
        GameObject* piece = InstantiateEntry(c.fields);
        // Just the component is dropped. The object itself is still created, which is why the
        // piece is not null.
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ(piece->GetComponent<MeshRenderer>(), nullptr);
        EXPECT_TRUE(
            log.Contains(LogLevel::Warning, "component \"MeshRenderer\" on Piece has bad fields"));
        EXPECT_TRUE(log.Contains(LogLevel::Warning, c.warning));
        // With exactly one line logged, the two matches above must both lie in that same line.
        EXPECT_EQ(log.Lines().size(), 1u);
        DestroyImmediate(piece);
    }
    // Skipped entries must not leave a half-made renderer registered with the render world.
    EXPECT_EQ(RenderWorld::liveRendererCount(), 0);
}

}  // namespace
}  // namespace engine
