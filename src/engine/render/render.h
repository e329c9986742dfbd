// What the scene tells the renderer: procedural meshes, materials, and the components that put
// them on screen (MeshRenderer, Camera, Light), plus the render settings and the per-frame
// statistics. Headless: no graphics API here. A render backend walks RenderWorld once a frame;
// tests and tools read the same lists without a window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

// [SECTION] Meshes

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
};

enum class MeshShape {
    Box,
    Sphere,
    Capsule,
    Cylinder,
    Cone,
    Torus,
    Plane,
    Lathe,      // Mesh::Lathe
    Extrusion,  // Mesh::Extrude
    Tube,       // Mesh::Tube and Mesh::TubeTapered
    Gltf,       // read from a glTF file: Mesh::FromGltf, or a Mesh asset
};

// Shapes built from points (Lathe, Extrude, Tube) take their points from content too, so they
// refuse nothing: points that are not finite are dropped, a point repeating the one before it
// counts once, only the first kMaxMeshPoints are read, and counts are clamped into the range
// given beside each. Input that leaves nothing to build (a profile of one point, an outline with
// no area, numbers so large that building overflows) gives an empty mesh: no vertices, no
// triangles, bounds at the origin.
inline constexpr int kMaxMeshPoints = 512;
// Where the points of a profile or an outline turn by more than this, the corner is sharp (each
// side keeps its own normal); gentler turns are shaded smooth.
inline constexpr float kMeshCreaseDegrees = 40;
// The largest glTF file, and the largest buffer file beside one, a Mesh is read from.
inline constexpr size_t kMaxMeshFileBytes = size_t(64) << 20;

// A triangle mesh with normals and uvs. Triangles wind so that cross(b - a, c - a) points out of
// the surface. Procedural meshes are centred on their origin with +Y up; they are immutable and
// shared: asking twice for the same shape and parameters gives the same mesh for as long as
// someone holds it. Segment counts are clamped to sensible minimums.
// On the shapes built from points, uv (0, 0) is a picture's top-left corner as the renderer
// samples it.
class Mesh {
  public:
    // Primitives.

    // An axis-aligned box of `size`.
    static std::shared_ptr<const Mesh> Box(Vec3 size = Vec3::One());
    // `segments` around the Y axis, `rings` from pole to pole.
    static std::shared_ptr<const Mesh> Sphere(float radius = 0.5f, int segments = 24,
                                              int rings = 16);
    // Total `height` along Y, hemispherical caps included (a height below 2 × radius is raised
    // to it).
    static std::shared_ptr<const Mesh> Capsule(float radius = 0.5f, float height = 2,
                                               int segments = 24, int rings = 8);
    // Capped, along Y.
    static std::shared_ptr<const Mesh> Cylinder(float radius = 0.5f, float height = 2,
                                                int segments = 24);
    // Base at -height/2, apex at +height/2.
    static std::shared_ptr<const Mesh> Cone(float radius = 0.5f, float height = 1,
                                            int segments = 24);
    // A ring in the XZ plane: `radius` to the tube's centre, `tube` the tube's radius.
    static std::shared_ptr<const Mesh> Torus(float radius = 0.5f, float tube = 0.15f,
                                             int segments = 32, int tubeSegments = 12);
    // In the XZ plane facing +Y, `subdivisions` quads along each side.
    static std::shared_ptr<const Mesh> Plane(Vec2 size = {10, 10}, int subdivisions = 1);

    // Shapes built from points.

    // A surface of revolution (skirts, dresses, hats, vases): `profile` points are (radius,
    // height), revolved about +Y through `sweepDegrees` (0..360, starting on +X and turning
    // towards +Z) in `segments` steps (3..256). Listed top to bottom, the surface faces away from
    // the axis; bottom to top, it faces the axis. An end on the axis (radius 0) closes there, so
    // a profile from (0, top) round to (0, bottom) is a closed solid; an end off the axis stays
    // open, and so do the two sides of a partial sweep. The back of an open surface is not drawn
    // by opaque materials: for a skirt seen from inside, lead the profile back up along itself.
    // Negative radii count as 0. u runs along the sweep, v along the profile by length (0 at its
    // first point).
    static std::shared_ptr<const Mesh> Lathe(const std::vector<Vec2>& profile, int segments = 32,
                                             float sweepDegrees = 360);
    // A flat shape with thickness (wings, glasses frames, bows, crowns, signboards): `outline`
    // (points in XY, counter-clockwise as seen by a camera looking down +Z; a clockwise one is
    // turned round) extruded `depth` along Z, centred on z = 0. The front face, at -depth/2,
    // faces that camera and shows the outline as drawn. `bevel` rounds the rim in `bevelSteps`
    // (1..16; 1 is a flat chamfer): the faces shrink by it and the sides keep the outline, so the
    // silhouette keeps its size. The bevel is held to half the depth; keep it well under the
    // outline's narrowest part, where the shrunken faces would cross. Concave outlines are fine;
    // holes are not made (one outline is one loop: a ring is two shapes, or a Lathe), and an
    // outline that crosses itself gives a face that does not match it. Faces map the outline's
    // bounding box (the back mirrored, so it reads right from behind); sides run u along the
    // outline by length and v across the depth, front to back.
    static std::shared_ptr<const Mesh> Extrude(const std::vector<Vec2>& outline, float depth = 0.1f,
                                               float bevel = 0, int bevelSteps = 2);
    // A round tube (hair strands, straps, necklaces, arches) of `radius` through every point of
    // `path`, along a centripetal Catmull-Rom curve (no cusps or loops where points bunch up),
    // with `samplesPerSpan` (1..64) rings from one point to the next and `radialSegments` (3..64)
    // around. The rings follow the path by parallel transport, so the tube never twists or
    // flips however it bends. Flat caps close both ends. u runs along the path by length; v runs
    // around, from the side nearest +Y at the first point (+Z for a path that starts straight
    // up or down), turning the way cross(tangent, that side) points.
    static std::shared_ptr<const Mesh> Tube(const std::vector<Vec3>& path, float radius = 0.05f,
                                            int radialSegments = 12, int samplesPerSpan = 8);
    // A Tube whose radius goes from `startRadius` at the first point to `endRadius` at the last,
    // evenly by length; an end of radius 0 comes to a point instead of a cap.
    static std::shared_ptr<const Mesh> TubeTapered(const std::vector<Vec3>& path, float startRadius,
                                                   float endRadius, int radialSegments = 12,
                                                   int samplesPerSpan = 8);

    // Meshes from glTF files.

    // A static mesh from glTF 2.0 bytes: a .gltf document (buffers embedded as base64 or in
    // files beside it) or a binary .glb, whichever the bytes are. Every triangle primitive of the
    // file's first mesh, or of the one named `meshName`, merged into one Mesh of shape Gltf:
    // positions, normals (flat ones for a primitive without any, as the format asks; its
    // triangles then share no vertices), the first uv set as the file has it (the format's
    // (0, 0) is also a picture's top-left), indices of any width. Each node of the default scene
    // that draws the mesh places a copy of it by its world transform; a mesh no node draws comes as
    // it is. The file's right-handed axes become the engine's left-handed ones by mirroring X, so
    // the asset keeps its up (+Y), its front (+Z) and its right side. Points and lines are skipped;
    // materials, textures, skins, morph targets and animation are not read. `path` is where the
    // bytes came from: buffer files are looked for beside it and must lie in its folder or below,
    // each at most kMaxMeshFileBytes like the file itself. Not cached:
    // Assets::LoadAsync<Mesh>("Models/hat.glb") loads a .gltf or .glb file's first mesh this way
    // and keeps it by address. Null when the file cannot be used, with `error` saying why in a few
    // words; never throws.
    static std::shared_ptr<const Mesh> FromGltf(std::string_view bytes, const std::string& path,
                                                std::string& error, std::string_view meshName = {});

    // What a mesh holds.

    MeshShape shape() const { return shape_; }
    // Unique for the life of the process; backends key their buffers by it.
    uint64_t id() const { return id_; }
    const std::vector<MeshVertex>& vertices() const { return vertices_; }
    const std::vector<uint32_t>& indices() const { return indices_; }  // triangles
    Vec3 boundsMin() const { return boundsMin_; }
    Vec3 boundsMax() const { return boundsMax_; }

  private:
    friend struct MeshBuilder;
    Mesh() = default;

    MeshShape shape_ = MeshShape::Box;
    uint64_t id_ = 0;
    std::vector<MeshVertex> vertices_;
    std::vector<uint32_t> indices_;
    Vec3 boundsMin_, boundsMax_;
};

// [SECTION] Materials

// How a surface looks. Shared between renderers: changing a shared material changes all of
// them; give a renderer its own copy to change one.
struct Material {
    std::string name;
    Color color = Color::White();     // multiplied with the texture; `a` is the opacity
    std::string texture;              // sprite address ("" = none)
    Color emission = Color::Black();  // added after lighting (rgb)
    // Alpha blended and drawn after the opaque pass, farthest first. Opaque materials ignore
    // color.a.
    bool transparent = false;
    // Draws nothing (and casts no shadow): hidden body regions keep their node and pose.
    bool invisible = false;
};

// [SECTION] Components

// Draws `mesh` with `material` at its object's world transform while enabled and active.
//
// In a prefab (prefab.h's reading rules; every member optional):
//   {"type": "MeshRenderer", "mesh": {...}, "material": ..., "castsBlobShadow": false}
// "mesh" is a procedural shape, built as the instance is, with the parameters of its Mesh
// function above (each optional, defaulting as there; segment counts outside the ranges given
// there, or above 256 for the primitives, do not read):
//   {"shape": "Box", "size": [x, y, z]}
//   {"shape": "Sphere", "radius", "segments", "rings"}
//   {"shape": "Capsule" | "Cylinder" | "Cone", "radius", "height", "segments"(, "rings")}
//   {"shape": "Torus", "radius", "tube", "segments", "tubeSegments"}
//   {"shape": "Plane", "size": [x, z], "subdivisions"}
//   {"shape": "Lathe", "profile": [[r, y], ...], "segments", "sweep": degrees}
//   {"shape": "Extrusion", "outline": [[x, y], ...], "depth", "bevel", "bevelSteps"}
//   {"shape": "Tube", "path": [[x, y, z], ...], "radius" | "startRadius" + "endRadius",
//    "radialSegments", "samplesPerSpan"}
// (profile, outline and path are required), or a glTF file's first mesh by address,
// {"gltf": "Models/hat.glb"}, which arrives when the load completes, a frame later at the
// earliest (nothing is drawn until then, or at all if it fails). "material" is a ".mat" address,
// "Materials/Skin.mat", shared with every renderer of that address and likewise arriving later,
// or an inline material of the renderer's own, {"name", "color": [r, g, b(, a)], "texture",
// "emission": [r, g, b], "transparent": false, "invisible": false}; without one the renderer
// draws in plain white.
class MeshRenderer : public Component {
  public:
    std::shared_ptr<const Mesh> mesh;
    std::shared_ptr<Material> material;
    // A soft dark disc on the ground under the renderer's bounds.
    bool castsBlobShadow = false;

    void OnEnable() override;
    void OnDisable() override;
    // The copy shares the mesh and the material.
    Component* CopyTo(GameObject& target) const override;
    ~MeshRenderer() override;

  private:
    int slot_ = -1;  // index in the render world's list while live
    friend struct RenderWorldList;
};

// A perspective camera at its object's transform, looking along its forward (+Z).
class Camera : public Component {
  public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.1f;
    float farClipPlane = 200;
    Color backgroundColor{0.2f, 0.2f, 0.25f, 1};

    // The camera the renderer draws with: the live camera on an object tagged "MainCamera",
    // else the first live camera; null when there is none.
    static Camera* main();

    // Both are kept between calls: built again only when the camera's pose (the view) or the
    // values the projection is made of changed, so many reads in a frame cost one build.
    Mat4 ViewMatrix() const;
    Mat4 ProjectionMatrix(float aspect) const;
    // Where a world point lands on a `width` × `height` pixel screen (origin bottom-left);
    // z is the distance in front of the camera (negative behind it).
    Vec3 WorldToScreenPoint(Vec3 world, float width, float height) const;
    // The same for each of `world` into `screen` (as many), the matrices read once.
    void WorldToScreenPoints(std::span<const Vec3> world, std::span<Vec3> screen, float width,
                             float height) const;

    void OnEnable() override;
    void OnDisable() override;
    ~Camera() override;

  private:
    mutable uint64_t viewStamp_ = 0;  // the pose stamp `view_` was built at
    mutable Mat4 view_;
    mutable float projectionInputs_[4] = {};  // field of view, aspect, near, far
    mutable bool projectionBuilt_ = false;
    mutable Mat4 projection_;
};

// A directional light shining along its object's forward.
class Light : public Component {
  public:
    Color color = Color::White();
    float intensity = 1;

    Vec3 direction() const { return transform().forward(); }
    // The live light the renderer uses (the first enabled one); null when none.
    static Light* main();

    void OnEnable() override;
    void OnDisable() override;
    ~Light() override;
};

// The sky behind everything the camera sees: a gradient from the horizon up through the middle
// to the zenith, with soft clouds drifting over it, drawn by the render backend wherever
// nothing else is. Distance fog then fades towards the horizon colour instead of the camera's
// background, so far scenery melts into the sky with no seam. The first live sky is drawn;
// without one the camera's background colour fills the screen. Below the horizon it keeps the
// horizon colour.
//
// In a prefab (every member optional, colours as [r, g, b] or [r, g, b, a]):
//   {"type": "Sky", "horizon": [...], "middle": [...], "zenith": [...], "clouds": [r, g, b, a]}
// where the clouds' alpha is how much of the sky they cover (0 none, 1 overcast).
class Sky : public Component {
  public:
    Color horizon{0.98f, 0.86f, 0.95f, 1};
    Color middle{0.86f, 0.8f, 0.98f, 1};
    Color zenith{0.55f, 0.68f, 0.98f, 1};
    Color clouds{1, 1, 1, 0.4f};

    // The live sky the renderer draws (the first enabled one); null when none.
    static Sky* main();

    void OnEnable() override;
    void OnDisable() override;
    Component* CopyTo(GameObject& target) const override;
    ~Sky() override;
};

// [SECTION] Render settings

// Scene-wide look, read by the renderer every frame. Reset() restores the defaults.
struct RenderSettings {
    static inline Color ambientLight{0.45f, 0.42f, 0.5f, 1};
    static inline int toonBands = 3;           // light steps on lit surfaces (1 = smooth)
    static inline float toonSoftness = 0.08f;  // width of the blend between two steps
    static inline float rimStrength = 0.25f;   // soft light on silhouettes
    static inline float groundHeight = 0;      // where blob shadows lie
    static inline float blobShadowOpacity = 0.45f;
    static inline Color blobShadowColor{0.16f, 0.1f, 0.22f, 1};
    // Distance fog towards the camera's background colour, from fogStart to full at fogEnd.
    static inline float fogStart = 30;
    static inline float fogEnd = 90;
    static void Reset();
};

// [SECTION] Render world

// One visible mesh of this frame.
struct MeshDraw {
    const Mesh* mesh = nullptr;
    const Material* material = nullptr;
    Mat4 localToWorld;
    // The top of its object tree: blob shadows merge by it, and the backend draws the opaque
    // parts of one tree (a figure's body and clothes, a map's props) as one mesh.
    const Transform* root = nullptr;
    bool castsBlobShadow = false;
};

// A camera-facing particle, in world space.
struct ParticleDraw {
    Vec3 position;
    float size = 1;  // world units across
    Color color = Color::White();
};

struct RenderWorld {
    // Appends the visible renderers of the active and persistent scenes: live, with a mesh that
    // has triangles and a material that is not invisible.
    static void Collect(std::vector<MeshDraw>& out);
    // Appends the live particles of every enabled ParticleSystem of those scenes.
    static void CollectParticles(std::vector<ParticleDraw>& out);
    // How many renderers are live (whatever their material).
    static int liveRendererCount();
};

// [SECTION] Statistics

// Counted by the render backend while it draws a frame.
struct RenderStats {
    int drawCalls = 0;
    int meshInstances = 0;  // visible mesh renderers drawn (opaque + transparent)
    int triangles = 0;
    int blobShadows = 0;
    int particles = 0;
    int uiQuads = 0;         // UI quads and glyphs
    int atlasEvictions = 0;  // UI atlas pages emptied to make room for new pictures or glyphs
    int textsShaped = 0;     // labels decoded, broken into lines and kerned (not from the cache)
    // What the backend holds on the GPU after the frame: the first frame of a new scene frees
    // what it did not draw.
    int gpuMeshes = 0;
    int gpuTextures = 0;

    // The latest frame's figures; all zero until a backend has drawn one (always, headless).
    static const RenderStats& Last();
    static void Publish(const RenderStats& frame);
};

}  // namespace engine
