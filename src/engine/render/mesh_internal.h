// Internals shared by the files that build meshes (primitives, shapes built from points, glTF
// files). Promises nothing to other modules.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/render/render.h"

namespace engine {

// Fills a Mesh; the one place allowed to.
struct MeshBuilder {
    std::shared_ptr<Mesh> mesh;

    explicit MeshBuilder(MeshShape shape);

    // Makes room for this many more vertices and indices (a builder that knows its counts).
    void Reserve(size_t vertices, size_t indices);
    uint32_t Add(Vec3 p, Vec3 n, Vec2 uv);
    void Triangle(uint32_t a, uint32_t b, uint32_t c);

    // A quad of `size` (along u, v) around `center` facing `n` = cross(u, v).
    void Face(Vec3 center, Vec3 u, Vec3 v);

    // A point of a lathe profile: radius from the Y axis, height, the profile's normal in the
    // (radial, y) plane, and the texture v. `cut` leaves out the band from the point before, so
    // two points at one place make a sharp corner.
    struct ProfilePoint {
        float r, y, nr, ny, v;
        bool cut = false;
    };

    // Revolves `profile` (top to bottom) about the Y axis through `sweep` radians from +X
    // towards +Z. The last column repeats the first so u runs 0..1; triangles that would
    // collapse onto the axis are skipped.
    void Lathe(const std::vector<ProfilePoint>& profile, int segments, float sweep = 2 * kPi);

    // A flat disc at height y facing up (+Y) or down.
    void Cap(float radius, float y, bool up, int segments);

    // Sets the bounds and hands the mesh out; a mesh without triangles, or with a number that is
    // not finite, is emptied, its bounds at the origin.
    std::shared_ptr<const Mesh> Finish();
};

// The mesh of `shape` and `params` while someone holds it, else a new one from `build`. The
// parameters are compared bit for bit, so every value (a NaN included) has one place.
std::shared_ptr<const Mesh> CachedMesh(MeshShape shape, const std::vector<float>& params,
                                       const std::function<void(MeshBuilder&)>& build);

}  // namespace engine
