// Meshes for clothes: lathes, extrusions and tubes built from points, and static meshes read
// from glTF files through the asset system. Winding, unit normals and bounds of every shape are
// checked by the MeshShapes table in render_world_test.cpp; these tests check what each shape
// promises beyond that.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/core/log.h"
#include "engine/core/str.h"
#include "engine/platform/platform.h"
#include "engine/render/render.h"
#include "engine/testing/harness.h"

using namespace engine;

namespace {

using MeshPtr = std::shared_ptr<const Mesh>;

// [SECTION] Helpers

// Directed edges of the mesh with its vertices welded by position (to a tenth of a millimetre),
// so that seams and split normals do not count as openings. Collapsed triangles are left out.
std::map<std::pair<int, int>, int> WeldedEdges(const Mesh& mesh) {
    std::map<std::array<long, 3>, int> ids;
    std::vector<int> id;
    for (const MeshVertex& v : mesh.vertices()) {
        std::array<long, 3> key{std::lround(v.position.x * 1e4f), std::lround(v.position.y * 1e4f),
                                std::lround(v.position.z * 1e4f)};
        id.push_back(ids.emplace(key, static_cast<int>(ids.size())).first->second);
    }
    std::map<std::pair<int, int>, int> edges;
    const auto& ix = mesh.indices();
    for (size_t t = 0; t + 2 < ix.size(); t += 3) {
        int a = id[ix[t]], b = id[ix[t + 1]], c = id[ix[t + 2]];
        if (a == b || b == c || c == a) continue;
        ++edges[{a, b}];
        ++edges[{b, c}];
        ++edges[{c, a}];
    }
    return edges;
}

// Edges used once that no triangle uses the other way: the rims of the surface's openings.
// A closed surface wound one way throughout has none, and uses no edge twice the same way.
int OpenEdges(const Mesh& mesh, int* doubled = nullptr) {
    auto edges = WeldedEdges(mesh);
    int open = 0, twice = 0;
    for (auto [edge, count] : edges) {
        if (count > 1) ++twice;
        if (!edges.count({edge.second, edge.first})) ++open;
    }
    if (doubled) *doubled = twice;
    return open;
}

std::vector<Vec2> Star() {
    std::vector<Vec2> out;
    for (int i = 0; i < 10; ++i) {
        float a = kPi / 2 + kPi * static_cast<float>(i) / 5;
        float r = i % 2 ? 0.4f : 1.0f;
        out.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return out;
}

// An "E": three teeth, the deepest concavity an ear clipper meets in a bow or a crown.
std::vector<Vec2> Comb() {
    return {{0, 0},       {1, 0},       {1, 0.2f},    {0.3f, 0.2f}, {0.3f, 0.4f}, {0.8f, 0.4f},
            {0.8f, 0.6f}, {0.3f, 0.6f}, {0.3f, 0.8f}, {1, 0.8f},    {1, 1},       {0, 1}};
}

// A semicircle from the top pole (0, 1) to the bottom one, `n` pieces.
std::vector<Vec2> HalfCircle(int n) {
    std::vector<Vec2> out;
    for (int i = 0; i <= n; ++i) {
        float a = kPi * static_cast<float>(i) / static_cast<float>(n);
        out.push_back({i == 0 || i == n ? 0 : std::sin(a), std::cos(a)});
    }
    return out;
}

float Area(const std::vector<Vec2>& poly) {
    float area = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        Vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
        area += a.x * b.y - b.x * a.y;
    }
    return std::abs(area) / 2;
}

bool Inside(Vec2 p, const std::vector<Vec2>& poly) {
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        Vec2 a = poly[i], b = poly[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            in = !in;
    }
    return in;
}

// The side vertices of a tube of `radial` segments: a cap's vertices all share its one normal,
// while a side vertex shares its normal with its twin on the seam, and by chance with a few
// others at most.
std::vector<MeshVertex> TubeSides(const Mesh& mesh, int radial) {
    std::map<std::array<float, 3>, int> uses;
    for (const MeshVertex& v : mesh.vertices())
        ++uses[{v.normal.x, v.normal.y, v.normal.z}];
    std::vector<MeshVertex> out;
    for (const MeshVertex& v : mesh.vertices()) {
        if (uses[{v.normal.x, v.normal.y, v.normal.z}] < radial) out.push_back(v);
    }
    return out;
}

// [SECTION] Shapes built from points

struct ClosedCase {
    const char* name;
    std::function<MeshPtr()> make;
};

TEST(MeshShapesFromPoints, SolidsCloseWithoutGapsWherePiecesMeet) {
    const ClosedCase cases[] = {
        {"lathe from axis to axis",
         [] {
             return Mesh::Lathe({{0, 0.5f}, {0.3f, 0.5f}, {0.3f, -0.5f}, {0, -0.5f}}, 12);
         }},
        {"lathe ball", [] { return Mesh::Lathe(HalfCircle(10), 16); }},
        {"lathe cone",
         [] {
             return Mesh::Lathe({{0, 0.5f}, {0.4f, -0.5f}, {0, -0.5f}}, 9);
         }},
        {"star", [] { return Mesh::Extrude(Star(), 0.2f); }},
        {"rounded star", [] { return Mesh::Extrude(Star(), 0.2f, 0.03f, 4); }},
        {"chamfered comb", [] { return Mesh::Extrude(Comb(), 0.3f, 0.05f, 1); }},
        // A bevel of half the depth leaves no straight side between the two rims.
        {"pebble",
         [] {
             return Mesh::Extrude({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 0.2f, 0.1f, 3);
         }},
        {"tube",
         [] {
             return Mesh::Tube({{0, 0, 0}, {0.5f, 1, 0}, {1, 0.2f, 0.5f}}, 0.1f, 10, 5);
         }},
        {"tapered strand",
         [] {
             return Mesh::TubeTapered({{0, 0, 0}, {0, -1, 0.3f}, {0.2f, -2, 0}}, 0.05f, 0);
         }},
    };
    for (const ClosedCase& c : cases) {
        MeshPtr mesh = c.make();
        ASSERT_FALSE(mesh->indices().empty()) << c.name;
        int doubled = 0;
        EXPECT_EQ(OpenEdges(*mesh, &doubled), 0) << c.name;
        EXPECT_EQ(doubled, 0) << c.name << ": an edge is used twice the same way";
    }
}

TEST(MeshShapesFromPoints, OpenEndsAndPartialSweepsStayOpen) {
    // A skirt: open at the waist and at the hem, one rim edge per segment at each.
    EXPECT_EQ(OpenEdges(*Mesh::Lathe({{0.15f, 0.4f}, {0.3f, 0}, {0.5f, -0.6f}}, 24)), 2 * 24);
    // Half a turn of a closed profile: each cut side is open along the profile's three pieces.
    EXPECT_EQ(
        OpenEdges(*Mesh::Lathe({{0, 0.5f}, {0.3f, 0.5f}, {0.3f, -0.5f}, {0, -0.5f}}, 12, 180)), 6);
}

TEST(MeshShapesFromPoints, LatheShadesSmoothAlongItsProfileAndSharpAtItsCorners) {
    // A ball: every normal points straight out of the centre, the poles' straight up and down.
    // Normals of the profile's pieces would miss by up to half a piece's turn (9 degrees).
    MeshPtr ball = Mesh::Lathe(HalfCircle(10), 16);
    for (const MeshVertex& v : ball->vertices())
        EXPECT_GT(Dot(v.normal, Normalize(v.position)), 0.9999f) << v.position.y;

    // A drum: top, side and bottom keep their own normals at the two rims.
    MeshPtr drum = Mesh::Lathe({{0, 1}, {0.5f, 1}, {0.5f, -1}, {0, -1}}, 12);
    for (const MeshVertex& v : drum->vertices()) {
        bool flat = std::abs(std::abs(v.normal.y) - 1) < 1e-6f, side = std::abs(v.normal.y) < 1e-6f;
        EXPECT_TRUE(flat || side) << v.normal.x << ", " << v.normal.y << ", " << v.normal.z;
    }

    // A cone's apex stays sharp: its normals lean with the slope instead of pointing up.
    MeshPtr cone = Mesh::Lathe({{0, 0.5f}, {0.5f, -0.5f}, {0, -0.5f}}, 12);
    int apex = 0;
    for (const MeshVertex& v : cone->vertices()) {
        if (v.position.y != 0.5f) continue;
        EXPECT_NEAR(v.normal.y, 0.5f / std::sqrt(1.25f), 1e-5f);
        ++apex;
    }
    EXPECT_EQ(apex, 12 + 1);
}

TEST(MeshShapesFromPoints, LatheTexturesRunRoundTheSweepAndDownTheProfile) {
    MeshPtr skirt = Mesh::Lathe({{0.15f, 0.4f}, {0.3f, 0}, {0.5f, -0.6f}}, 8);
    float waist = std::hypot(0.15f, 0.4f), hem = std::hypot(0.2f, 0.6f);
    float lowU = 1, highU = 0;
    for (const MeshVertex& v : skirt->vertices()) {
        lowU = std::min(lowU, v.uv.x);
        highU = std::max(highU, v.uv.x);
        if (v.position.y == 0.4f) {
            EXPECT_EQ(v.uv.y, 0);
        }
        if (v.position.y == -0.6f) {
            EXPECT_EQ(v.uv.y, 1);
        }
        // v goes by length: the upper piece is the shorter one.
        if (v.position.y == 0) {
            EXPECT_NEAR(v.uv.y, waist / (waist + hem), 1e-6f);
        }
    }
    EXPECT_EQ(lowU, 0);
    EXPECT_EQ(highU, 1);
}

TEST(MeshShapesFromPoints, ExtrudedFacesCoverConcaveOutlinesExactly) {
    struct Case {
        const char* name;
        std::vector<Vec2> outline;
    };
    std::vector<Vec2> clockwiseL = {{0, 0}, {0, 1}, {0.4f, 1}, {0.4f, 0.4f}, {1, 0.4f}, {1, 0}};
    const Case cases[] = {
        {"star", Star()},
        {"comb", Comb()},
        {"clockwise L", clockwiseL},
        // A point in the middle of a straight piece.
        {"C with a straight point",
         {{0, 0},
          {1, 0},
          {1, 0.3f},
          {0.3f, 0.3f},
          {0.3f, 0.7f},
          {0.65f, 0.7f},
          {1, 0.7f},
          {1, 1},
          {0, 1}}},
    };
    for (const Case& c : cases) {
        MeshPtr mesh = Mesh::Extrude(c.outline, 0.2f);
        const auto& v = mesh->vertices();
        const auto& ix = mesh->indices();
        float front = 0, back = 0;
        for (size_t t = 0; t + 2 < ix.size(); t += 3) {
            const MeshVertex &a = v[ix[t]], &b = v[ix[t + 1]], &d = v[ix[t + 2]];
            if (std::abs(a.normal.z) != 1 || a.normal != b.normal || a.normal != d.normal) continue;
            float area = Length(Cross(b.position - a.position, d.position - a.position)) / 2;
            (a.normal.z < 0 ? front : back) += area;
            Vec3 centre = (a.position + b.position + d.position) / 3;
            EXPECT_TRUE(Inside({centre.x, centre.y}, c.outline))
                << c.name << ": a face triangle lies outside the outline at " << centre.x << ", "
                << centre.y;
        }
        EXPECT_NEAR(front, Area(c.outline), 1e-5f) << c.name;
        EXPECT_NEAR(back, Area(c.outline), 1e-5f) << c.name;
    }
}

TEST(MeshShapesFromPoints, BevelRoundsTheRimInsideTheSilhouette) {
    struct Case {
        int steps;
        std::set<float> tilts;  // |normal.z| of the rim, rounded to a thousandth
    };
    const Case cases[] = {
        {1, {0, 0.707f, 1}},
        {4, {0, 0.383f, 0.707f, 0.924f, 1}},
    };
    std::vector<Vec2> square = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    for (const Case& c : cases) {
        MeshPtr mesh = Mesh::Extrude(square, 0.2f, 0.05f, c.steps);
        std::set<float> tilts;
        float faceReach = 0;
        for (const MeshVertex& v : mesh->vertices()) {
            tilts.insert(std::round(std::abs(v.normal.z) * 1000) / 1000);
            if (v.normal.z == -1) faceReach = std::max(faceReach, std::abs(v.position.x));
        }
        EXPECT_EQ(tilts, c.tilts) << c.steps << " steps";
        EXPECT_NEAR(faceReach, 0.45f, 1e-6f) << "the face shrinks by the bevel";
        EXPECT_NEAR(mesh->boundsMax().x, 0.5f, 1e-6f) << "the side keeps the outline";
    }
}

TEST(MeshShapesFromPoints, TubeDoesNotFlipThroughAnSBend) {
    // An S in the XY plane: a frame that follows the curve's bend would flip at the inflection.
    // Carried along, the side a quarter turn from the start (v = 0.25) faces the same way out of
    // the plane all along, and the start side (v = 0) stays in the plane.
    MeshPtr tube =
        Mesh::Tube({{0, 0, 0}, {1, 0.5f, 0}, {2, 0, 0}, {3, -0.5f, 0}, {4, 0, 0}}, 0.1f, 16, 8);
    int quarter = 0;
    for (const MeshVertex& v : TubeSides(*tube, 16)) {
        if (v.uv.y == 0.25f) {
            EXPECT_GT(v.normal.z, 0.9999f) << "at u " << v.uv.x;
            ++quarter;
        }
        if (v.uv.y == 0) {
            EXPECT_NEAR(v.normal.z, 0, 1e-4f) << "at u " << v.uv.x;
        }
    }
    EXPECT_EQ(quarter, 4 * 8 + 1);  // one per ring
}

TEST(MeshShapesFromPoints, TubeRingsDoNotSpinRoundAHelix) {
    // Rotation-minimising: from one ring to the next the frame turns with the path and never
    // round it. The spin between two rings, half of dot(N1, B0) - dot(N0, B1) for start sides N
    // and quarter sides B, would be the helix's torsion times the step (0.038) for a frame that
    // follows the curve's bend.
    std::vector<Vec3> helix;
    for (int i = 0; i <= 16; ++i) {
        float t = kPi / 4 * static_cast<float>(i);
        helix.push_back({std::cos(t), 0.3f * t, std::sin(t)});
    }
    MeshPtr tube = Mesh::Tube(helix, 0.05f, 16, 6);
    std::map<float, std::pair<Vec3, Vec3>> frames;  // start and quarter side normals by u
    for (const MeshVertex& v : TubeSides(*tube, 16)) {
        if (v.uv.y == 0) frames[v.uv.x].first = v.normal;
        if (v.uv.y == 0.25f) frames[v.uv.x].second = v.normal;
    }
    ASSERT_EQ(frames.size(), 16u * 6 + 1);
    float worst = 0;
    for (auto it = frames.begin(); std::next(it) != frames.end(); ++it) {
        auto [n0, b0] = it->second;
        auto [n1, b1] = std::next(it)->second;
        EXPECT_GT(Dot(n0, n1), 0.95f) << "a flip at u " << it->first;
        worst = std::max(worst, std::abs(Dot(n1, b0) - Dot(n0, b1)) / 2);
    }
    EXPECT_LT(worst, 0.002f);
}

TEST(MeshShapesFromPoints, TaperedTubeNarrowsToAPoint) {
    MeshPtr strand = Mesh::TubeTapered({{0, 0, 0}, {0, 0, 2}}, 0.2f, 0, 8, 4);
    int tip = 0;
    for (const MeshVertex& v : strand->vertices()) {
        float fromAxis = std::hypot(v.position.x, v.position.y);
        if (v.normal == Vec3{0, 0, -1}) {
            EXPECT_LE(fromAxis, 0.2f + 1e-6f) << "the cap at the start";
            continue;
        }
        EXPECT_NEAR(fromAxis, 0.1f * (2 - v.position.z), 1e-5f) << "at z " << v.position.z;
        // The side leans forward by the taper's slope, 0.1.
        EXPECT_NEAR(v.normal.z, 0.1f / std::sqrt(1.01f), 1e-5f);
        tip += v.position.z == 2;
    }
    EXPECT_EQ(tip, 8 + 1) << "the last ring is a point, with no cap after it";
}

TEST(MeshShapesFromPoints, InputThatLeavesNothingGivesAnEmptyMesh) {
    const float nan = std::nanf("");
    const ClosedCase cases[] = {
        {"lathe of one point",
         [] {
             return Mesh::Lathe({{0.5f, 0}});
         }},
        {"lathe on the axis",
         [] {
             return Mesh::Lathe({{0, 1}, {-0.2f, 0}, {0, -1}});
         }},
        {"lathe of no sweep",
         [] {
             return Mesh::Lathe({{0.5f, 1}, {0.5f, -1}}, 8, 0);
         }},
        {"outline of two points",
         [] {
             return Mesh::Extrude({{0, 0}, {1, 1}});
         }},
        {"outline on a line",
         [] {
             return Mesh::Extrude({{0, 0}, {1, 1}, {2, 2}, {3, 3}});
         }},
        {"outline of NaNs",
         [nan] {
             return Mesh::Extrude({{nan, 0}, {1, nan}, {1, 1}});
         }},
        {"tube of one point",
         [] {
             return Mesh::Tube({{1, 2, 3}, {1, 2, 3}});
         }},
        {"tube of no radius",
         [] {
             return Mesh::Tube({{0, 0, 0}, {1, 0, 0}}, 0);
         }},
        {"tube of NaN radius",
         [nan] {
             return Mesh::Tube({{0, 0, 0}, {1, 0, 0}}, nan);
         }},
        {"tube too long to measure",
         [] {
             return Mesh::Tube({{-3e38f, 0, 0}, {3e38f, 0, 0}});
         }},
    };
    for (const ClosedCase& c : cases) {
        MeshPtr mesh = c.make();
        ASSERT_NE(mesh, nullptr) << c.name;
        EXPECT_TRUE(mesh->vertices().empty()) << c.name;
        EXPECT_TRUE(mesh->indices().empty()) << c.name;
        EXPECT_EQ(mesh->boundsMin(), Vec3::Zero()) << c.name;
        EXPECT_EQ(mesh->boundsMax(), Vec3::Zero()) << c.name;
    }
}

TEST(MeshShapesFromPoints, AreSharedByWhatTheyAreBuiltFrom) {
    // Input that builds the same shape gives the same mesh: bad points are dropped, repeats
    // count once, counts are clamped, and an outline may repeat its first point at its end.
    const float inf = INFINITY, nan = std::nanf("");
    std::vector<Vec2> profile = {{0.1f, 0.5f}, {0.3f, 0}, {0.5f, -0.5f}};
    std::vector<Vec2> square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    std::vector<Vec3> path = {{0, 0, 0}, {1, 1, 0}, {2, 0, 1}};
    std::vector<Vec3> longPath;
    for (int i = 0; i < kMaxMeshPoints + 40; ++i)
        longPath.push_back({static_cast<float>(i), static_cast<float>(i % 2), 0});
    struct Case {
        const char* name;
        std::function<MeshPtr()> a, b;
        bool same;
    };
    const Case cases[] = {
        {"bad and repeated points",
         [&] {
             return Mesh::Lathe(
                 {{0.1f, 0.5f}, {nan, 0}, {0.3f, 0}, {0.3f, 0}, {inf, 1}, {0.5f, -0.5f}});
         },
         [&] { return Mesh::Lathe(profile); }, true},
        {"negative radius",
         [] {
             return Mesh::Lathe({{-1, 1}, {0.5f, 0}});
         },
         [] {
             return Mesh::Lathe({{0, 1}, {0.5f, 0}});
         },
         true},
        {"too few segments", [&] { return Mesh::Lathe(profile, 1); },
         [&] { return Mesh::Lathe(profile, 3); }, true},
        {"too many segments", [&] { return Mesh::Lathe(profile, 100000); },
         [&] { return Mesh::Lathe(profile, 256); }, true},
        {"sweep past a turn", [&] { return Mesh::Lathe(profile, 8, 720); },
         [&] { return Mesh::Lathe(profile, 8, 360); }, true},
        {"closing point",
         [&] {
             return Mesh::Extrude({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}});
         },
         [&] { return Mesh::Extrude(square); }, true},
        {"bevel past half the depth", [&] { return Mesh::Extrude(square, 0.2f, 5); },
         [&] { return Mesh::Extrude(square, 0.2f, 0.1f); }, true},
        {"bevel steps without a bevel", [&] { return Mesh::Extrude(square, 0.2f, 0, 7); },
         [&] { return Mesh::Extrude(square, 0.2f, 0, 1); }, true},
        {"bevel steps past 16", [&] { return Mesh::Extrude(square, 0.2f, 0.05f, 99); },
         [&] { return Mesh::Extrude(square, 0.2f, 0.05f, 16); }, true},
        {"too few sides", [&] { return Mesh::Tube(path, 0.1f, 1); },
         [&] { return Mesh::Tube(path, 0.1f, 3); }, true},
        {"too many rings", [&] { return Mesh::Tube(path, 0.1f, 12, 1000); },
         [&] { return Mesh::Tube(path, 0.1f, 12, 64); }, true},
        {"even taper", [&] { return Mesh::TubeTapered(path, 0.1f, 0.1f); },
         [&] { return Mesh::Tube(path, 0.1f); }, true},
        {"points past the limit", [&] { return Mesh::Tube(longPath, 0.1f, 3, 1); },
         [&] {
             return Mesh::Tube({longPath.begin(), longPath.begin() + kMaxMeshPoints}, 0.1f, 3, 1);
         },
         true},
        {"one point moved", [&] { return Mesh::Tube(path); },
         [&] {
             return Mesh::Tube({{0, 0, 0}, {1, 1.01f, 0}, {2, 0, 1}});
         },
         false},
        {"same numbers, another shape", [&] { return Mesh::Lathe(square); },
         [&] { return Mesh::Extrude(square); }, false},
    };
    for (const Case& c : cases) {
        MeshPtr a = c.a(), b = c.b();
        EXPECT_EQ(a == b, c.same) << c.name;
        EXPECT_FALSE(a->indices().empty()) << c.name;
    }
}

// [SECTION] glTF files

const std::string kFixtureRoot = CATWALK_TEST_FIXTURES "/assets";

MeshPtr ReadGltf(const std::string& address, std::string& error, std::string_view meshName = {}) {
    std::string path = kFixtureRoot + "/" + address;
    auto bytes = ReadFile(path);
    if (!bytes) {
        error = "the fixture is missing";
        return nullptr;
    }
    return Mesh::FromGltf(*bytes, path, error, meshName);
}

TEST(MeshGltf, QuadReadsTheSameWithItsBufferEmbeddedOrBesideIt) {
    for (const char* address : {"Models/quad.gltf", "Models/quad_external.gltf"}) {
        SCOPED_TRACE(address);
        std::string error;
        MeshPtr quad = ReadGltf(address, error);
        ASSERT_NE(quad, nullptr) << error;
        EXPECT_EQ(quad->shape(), MeshShape::Gltf);
        // No normals in the file: flat ones, each triangle with vertices of its own.
        EXPECT_EQ(quad->vertices().size(), 6u);
        EXPECT_EQ(quad->indices().size(), 6u);
        int corners = 0;
        for (const MeshVertex& v : quad->vertices()) {
            EXPECT_EQ(v.normal, (Vec3{0, 0, 1}));
            // The file's corner (-0.5, -0.5) at the bottom of its picture, moved by its node to
            // (0.5, 1.5) and mirrored; the corner (0.5, 0.5) at the picture's top right.
            if (v.position == Vec3{-0.5f, 1.5f, 3}) {
                EXPECT_EQ(v.uv, (Vec2{0, 1}));
                ++corners;
            }
            if (v.position == Vec3{-1.5f, 2.5f, 3}) {
                EXPECT_EQ(v.uv, (Vec2{1, 0}));
                ++corners;
            }
        }
        EXPECT_EQ(corners, 4);  // each corner is in both triangles
    }
}

TEST(MeshGltf, CubeLoadsByAddressWithItsPrimitivesMergedAndPlacedByItsNodes) {
    engine::testing::Harness h;
    Assets::SetContentRoot(kFixtureRoot);
    h.Boot([](Scene&) {});
    auto handle = Assets::LoadAsync<Mesh>("Models/cube.glb");
    h.Step();
    Assets::SetContentRoot(CATWALK_CONTENT_DIR);
    ASSERT_EQ(handle.Status(), AsyncStatus::Succeeded);
    MeshPtr cube = handle.Result();
    EXPECT_EQ(cube->shape(), MeshShape::Gltf);
    // Four faces with short indices and two with int indices, normals from the file.
    EXPECT_EQ(cube->vertices().size(), 24u);
    EXPECT_EQ(cube->indices().size(), 36u);
    // Stretched to 2 along X by its node, raised by 1 and moved 0.5 to its right (the file's -X)
    // by its parent's.
    EXPECT_EQ(cube->boundsMin(), (Vec3{-1.5f, 0.5f, -0.5f}));
    EXPECT_EQ(cube->boundsMax(), (Vec3{0.5f, 1.5f, 0.5f}));
    Vec3 centre{-0.5f, 1, 0};
    for (const MeshVertex& v : cube->vertices()) {
        Vec3 out = v.position - centre;
        EXPECT_GT(Dot(v.normal, out), 0) << "a normal points into the cube";
        EXPECT_FLOAT_EQ(std::abs(v.normal.x) + std::abs(v.normal.y) + std::abs(v.normal.z), 1);
    }
}

TEST(MeshGltf, AMeshIsChosenByName) {
    std::string error;
    MeshPtr marker = ReadGltf("Models/cube.glb", error, "Marker");
    ASSERT_NE(marker, nullptr) << error;
    // No node draws it: it comes as the file has it, mirrored, facing the file's front.
    ASSERT_EQ(marker->vertices().size(), 3u);
    std::set<std::array<float, 3>> corners;
    for (const MeshVertex& v : marker->vertices()) {
        corners.insert({v.position.x, v.position.y, v.position.z});
        EXPECT_EQ(v.normal, (Vec3{0, 0, 1}));
    }
    EXPECT_EQ(corners, (std::set<std::array<float, 3>>{{0, 0, 0}, {-1, 0, 0}, {0, 1, 0}}));

    EXPECT_EQ(ReadGltf("Models/cube.glb", error, "Nope"), nullptr);
    EXPECT_EQ(error, "the file has no mesh called \"Nope\"");
}

TEST(MeshGltf, BrokenFilesFailAsALoadWithOneLine) {
    struct Case {
        const char* address;
        const char* logged;  // a fragment of the one error line after the address
    };
    const Case cases[] = {
        {"Models/missing.glb", "no such file"},
        {"hello.txt", "unsupported mesh file type \".txt\""},
        {"Models/broken.gltf", "parse error"},
        {"Models/truncated.glb", "damaged"},
        {"Models/missing_buffer.gltf", "nothere.bin"},
        {"Models/escape.gltf", "the buffer file \"../hello.txt\" lies outside the model's folder"},
        {"Models/bad_accessor.gltf", "accessor 0 runs past its buffer view"},
        {"Models/bad_index.gltf", "names vertex 7 of 3"},
        {"Models/lines.gltf", "the mesh has no triangles"},
        {"Models/no_mesh.gltf", "the file has no mesh"},
        {"Models/deep.gltf", "nested deeper than 64 levels"},
    };
    engine::testing::Harness h;
    Assets::SetContentRoot(kFixtureRoot);
    h.Boot([](Scene&) {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        LogCapture log;
        AssetHandle<Mesh> handle;
        EXPECT_NO_THROW({
            handle = Assets::LoadAsync<Mesh>(c.address);
            h.Step();
        });
        EXPECT_EQ(handle.Status(), AsyncStatus::Failed);
        EXPECT_EQ(handle.Result(), nullptr);
        std::vector<LogLine> lines = log.Lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, LogLevel::Error);
        EXPECT_NE(lines[0].text.find(Str("\"", c.address, "\": ")), std::string::npos)
            << lines[0].text;
        EXPECT_NE(lines[0].text.find(c.logged), std::string::npos) << lines[0].text;
    }
    Assets::SetContentRoot(CATWALK_CONTENT_DIR);
}

}  // namespace
