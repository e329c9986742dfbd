// What the scene tells the renderer: procedural meshes, materials, and the components that put
// them on screen (MeshRenderer, Camera, Light), plus the render settings and the per-frame
// statistics. Headless: no graphics API here. A render backend walks RenderWorld once a frame;
// tests and tools read the same lists without a window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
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

enum class MeshShape { Box, Sphere, Capsule, Cylinder, Cone, Torus, Plane };

// A procedural primitive, centred on its origin with +Y up. Triangles wind so that
// cross(b - a, c - a) points out of the surface.
// Meshes are immutable and shared: asking twice for the same shape and parameters gives the
// same mesh for as long as someone holds it. Segment counts are clamped to sensible minimums.
class Mesh {
  public:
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
class MeshRenderer : public Component {
  public:
    std::shared_ptr<const Mesh> mesh;
    std::shared_ptr<Material> material;
    // A soft dark disc on the ground under the renderer's bounds.
    bool castsBlobShadow = false;

    void OnEnable() override;
    void OnDisable() override;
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

    Mat4 ViewMatrix() const;
    Mat4 ProjectionMatrix(float aspect) const;
    // Where a world point lands on a `width` × `height` pixel screen (origin bottom-left);
    // z is the distance in front of the camera (negative behind it).
    Vec3 WorldToScreenPoint(Vec3 world, float width, float height) const;

    void OnEnable() override;
    void OnDisable() override;
    ~Camera() override;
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
    const Transform* root = nullptr;  // the top of its object tree (blob shadows merge by it)
    bool castsBlobShadow = false;
};

// A camera-facing particle, in world space.
struct ParticleDraw {
    Vec3 position;
    float size = 1;  // world units across
    Color color = Color::White();
};

struct RenderWorld {
    // Appends the visible renderers of the active and persistent scenes: live, with a mesh and a
    // material that is not invisible.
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
    int uiQuads = 0;  // UI quads and glyphs

    // The latest frame's figures; all zero until a backend has drawn one (always, headless).
    static const RenderStats& Last();
    static void Publish(const RenderStats& frame);
};

}  // namespace engine
