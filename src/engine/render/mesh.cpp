/*
 * Builds the procedural meshes as vertices plus a triangle index list. A shape function raises its
 * counts to a workable minimum, then hands CachedMesh its parameters and a callback. CachedMesh
 * returns a mesh somebody still holds for that key, or runs the callback on a new MeshBuilder and
 * stores the result of Finish. The builder only appends, so vertices must be added before the
 * triangles that name them, and Finish comes last because it measures the bounds. The glTF loader
 * drives the same builder directly, without the cache.
 */
#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>

#include "engine/render/mesh_internal.h"

namespace engine {

// [SECTION] Builder

MeshBuilder::MeshBuilder(MeshShape shape) : mesh(new Mesh()) {
    // Shared by all builders and atomic, so meshes built on different threads get distinct ids,
    // starting at 1. A shape rebuilt after its last holder let go gets a new id.
    static std::atomic<uint64_t> nextId{1};
    mesh->shape_ = shape;
    mesh->id_ = nextId++;
}

// Both counts are what is about to be added, on top of what the mesh already holds.
void MeshBuilder::Reserve(size_t vertices, size_t indices) {
    mesh->vertices_.reserve(mesh->vertices_.size() + vertices);
    mesh->indices_.reserve(mesh->indices_.size() + indices);
}

// The returned index is what Triangle expects. Vertices are not merged, so corners that share a
// position but need different normals or texture coordinates are simply added again.
uint32_t MeshBuilder::Add(Vec3 p, Vec3 n, Vec2 uv) {
    mesh->vertices_.push_back({p, n, uv});
    return static_cast<uint32_t>(mesh->vertices_.size() - 1);
}

// The corner order sets the facing: Cross(b - a, c - a) points out of the visible side, and the
// shapes below all list their corners that way. The indices must come from Add on this same
// builder.
void MeshBuilder::Triangle(uint32_t a, uint32_t b, uint32_t c) {
    mesh->indices_.insert(mesh->indices_.end(), {a, b, c});
}

// `u` and `v` are half edges, so the face spans center ± u ± v, and their order picks the side it
// faces: swapping them turns both the normal and the winding round.
void MeshBuilder::Face(Vec3 center, Vec3 u, Vec3 v) {
    Vec3 n = Normalize(Cross(u, v));
    uint32_t a = Add(center - u - v, n, {0, 0});
    uint32_t b = Add(center + u - v, n, {1, 0});
    uint32_t c = Add(center + u + v, n, {1, 1});
    uint32_t d = Add(center - u + v, n, {0, 1});
    Triangle(a, b, c);
    Triangle(a, c, d);
}

// Turns a profile about the Y axis, one row of vertices per profile point. Listing the profile
// from top to bottom makes the sides face outwards; the reverse order would turn them inwards
// while the normals stayed as given. `segments` must be positive, as it divides the sweep.
void MeshBuilder::Lathe(const std::vector<ProfilePoint>& profile, int segments, float sweep) {
    auto base = static_cast<uint32_t>(mesh->vertices_.size());
    // One column more than there are segments: on a full turn the last column lies on the first,
    // but carries texture u = 1 instead of 0, so the picture does not run backwards across the
    // last segment.
    std::vector<Vec2> around(static_cast<size_t>(segments) + 1);
    for (int j = 0; j <= segments; ++j) {
        float a = sweep * j / segments;
        around[static_cast<size_t>(j)] = {std::cos(a), std::sin(a)};
    }
    Reserve(profile.size() * around.size(), profile.size() * static_cast<size_t>(segments) * 6);
    for (const ProfilePoint& p : profile) {
        for (int j = 0; j <= segments; ++j) {
            float c = around[static_cast<size_t>(j)].x, s = around[static_cast<size_t>(j)].y;
            Add({p.r * c, p.y, p.r * s}, Normalize(Vec3{p.nr * c, p.ny, p.nr * s}),
                {static_cast<float>(j) / segments, p.v});
        }
    }
    auto row = static_cast<uint32_t>(segments + 1);
    for (size_t i = 0; i + 1 < profile.size(); ++i) {
        // A point marked `cut` is not joined to the one before it, which lets one profile hold
        // separate pieces.
        if (profile[i + 1].cut) continue;
        for (uint32_t j = 0; j < static_cast<uint32_t>(segments); ++j) {
            // With 3 segments a row has 4 vertices, so i = 1, j = 2 gives a = base + 6, b = base +
            // 7, c = base + 10 and d = base + 11.
            uint32_t a = base + static_cast<uint32_t>(i) * row + j;
            uint32_t b = a + 1, c = a + row, d = c + 1;
            // Each quad is two triangles, one with its edge a-b on the upper row and one with its
            // edge c-d on the lower. Where a row has radius zero that edge shrinks to a point, so
            // its triangle is left out.
            if (profile[i].r > 0) Triangle(a, b, c);
            if (profile[i + 1].r > 0) Triangle(b, d, c);
        }
    }
}

// A flat disc with vertices of its own: sharing the rim with the side would force one normal on
// both and smooth away the hard edge.
void MeshBuilder::Cap(float radius, float y, bool up, int segments) {
    Vec3 n{0, up ? 1.0f : -1.0f, 0};
    uint32_t center = Add({0, y, 0}, n, {0.5f, 0.5f});
    auto first = static_cast<uint32_t>(mesh->vertices_.size());
    for (int j = 0; j < segments; ++j) {
        float a = 2 * kPi * j / segments;
        float c = std::cos(a), s = std::sin(a);
        Add({radius * c, y, radius * s}, n, {0.5f + 0.5f * c, 0.5f + 0.5f * s});
    }
    for (int j = 0; j < segments; ++j) {
        // The remainder closes the ring onto its first vertex. No doubled seam is needed here,
        // because the texture is laid flat over the disc rather than wrapped round it.
        uint32_t p = first + j, q = first + (j + 1) % segments;
        if (up) {
            Triangle(center, q, p);
        } else {
            Triangle(center, p, q);
        }
    }
}

// The result is never null; a mesh that cannot be drawn comes back empty with zero bounds. The
// builder still shares the returned mesh, so anything added afterwards would change it without
// updating its bounds.
std::shared_ptr<const Mesh> MeshBuilder::Finish() {
    // Vertices no triangle uses would only widen the bounds of a mesh that draws nothing; and
    // numbers so large that the building overflowed leave nothing worth drawing.
    bool finite = std::all_of(mesh->vertices_.begin(), mesh->vertices_.end(), [](const auto& v) {
        for (float f : {v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y,
                        v.normal.z, v.uv.x, v.uv.y}) {
            if (!std::isfinite(f)) return false;
        }
        return true;
    });
    if (mesh->indices_.empty() || !finite) {
        mesh->indices_.clear();
        mesh->vertices_.clear();
        mesh->boundsMin_ = mesh->boundsMax_ = Vec3::Zero();
        return mesh;
    }
    Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    for (const MeshVertex& v : mesh->vertices_) {
        lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y),
              std::min(lo.z, v.position.z)};
        hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y),
              std::max(hi.z, v.position.z)};
    }
    mesh->boundsMin_ = lo;
    mesh->boundsMax_ = hi;
    return mesh;
}

// [SECTION] Cache

std::shared_ptr<const Mesh> CachedMesh(MeshShape shape, const std::vector<float>& params,
                                       const std::function<void(MeshBuilder&)>& build) {
    // Meshes by shape and parameters, for as long as someone holds them. Keys hold the bits of
    // the floats: a NaN would break the map's ordering, and -0 and 0 may build apart.
    static std::mutex mutex;
    static std::map<std::vector<uint32_t>, std::weak_ptr<const Mesh>> cache;
    std::vector<uint32_t> key(params.size() + 1);
    key[0] = static_cast<uint32_t>(shape);
    std::memcpy(key.data() + 1, params.data(), params.size() * sizeof(float));
    // Held through the build as well, so two threads asking for the same shape build it once. For
    // the same reason `build` must not ask for a cached mesh itself: it would wait on this lock
    // for ever.
    std::lock_guard lock(mutex);
    if (auto it = cache.find(key); it != cache.end()) {
        // The entry may outlive its mesh; then lock() gives null and the mesh is built anew below.
        if (auto mesh = it->second.lock()) return mesh;
    }
    // Forget meshes nobody holds any more before adding another.
    std::erase_if(cache, [](const auto& entry) { return entry.second.expired(); });
    MeshBuilder builder(shape);
    build(builder);
    auto mesh = builder.Finish();
    // Stored as a weak pointer, so the cache does not keep the mesh alive; only the caller's
    // pointer does.
    cache[std::move(key)] = mesh;
    return mesh;
}

namespace {

using ProfilePoint = MeshBuilder::ProfilePoint;

// Quarter-circle profile of a hemisphere from its pole to its equator (`top`) or from the
// equator to the pole, shifted by `yOffset`; v maps the height over [-halfHeight, halfHeight].
void Hemisphere(std::vector<ProfilePoint>& out, float radius, float yOffset, bool top, int rings,
                float halfHeight) {
    for (int i = 0; i <= rings; ++i) {
        // The angle is measured from the upper pole: 0 to 90 degrees for the top half, 90 to 180
        // for the bottom. Sine then gives the radius and cosine the height, and both halves run
        // downwards as Lathe needs.
        float phi = (top ? 0.0f : 0.5f * kPi) + 0.5f * kPi * i / rings;
        float s = std::sin(phi), c = std::cos(phi);
        float y = yOffset + radius * c;
        out.push_back({radius * s, y, s, c, 0.5f + 0.5f * y / halfHeight});
    }
    // The pole's radius is exactly zero, so the triangles that touch it are skipped.
    if (top) {
        out.front().r = 0;
    } else {
        out.back().r = 0;
    }
}

}  // namespace

// Six separate faces, 24 vertices, so each side keeps its flat normal. For size (2, 4, 6) the
// first face has u = (0, 0, -3) and v = (0, 2, 0), whose cross product (6, 0, 0) points along +X,
// out of the box.
std::shared_ptr<const Mesh> Mesh::Box(Vec3 size) {
    return CachedMesh(MeshShape::Box, {size.x, size.y, size.z}, [&](MeshBuilder& b) {
        Vec3 h = size * 0.5f;
        b.Face({h.x, 0, 0}, {0, 0, -h.z}, {0, h.y, 0});
        b.Face({-h.x, 0, 0}, {0, 0, h.z}, {0, h.y, 0});
        b.Face({0, h.y, 0}, {h.x, 0, 0}, {0, 0, -h.z});
        b.Face({0, -h.y, 0}, {h.x, 0, 0}, {0, 0, h.z});
        b.Face({0, 0, h.z}, {h.x, 0, 0}, {0, h.y, 0});
        b.Face({0, 0, -h.z}, {-h.x, 0, 0}, {0, h.y, 0});
    });
}

std::shared_ptr<const Mesh> Mesh::Sphere(float radius, int segments, int rings) {
    // Clamped before the key is made, so Sphere(1, 2, 2) and Sphere(1, 3, 2) share one mesh.
    segments = std::max(segments, 3);
    rings = std::max(rings, 2);
    return CachedMesh(MeshShape::Sphere,
                      {radius, static_cast<float>(segments), static_cast<float>(rings)},
                      [&](MeshBuilder& b) {
                          std::vector<ProfilePoint> profile;
                          Hemisphere(profile, radius, 0, true, rings / 2, radius);
                          std::vector<ProfilePoint> lower;
                          Hemisphere(lower, radius, 0, false, rings - rings / 2, radius);
                          // Both halves contain the equator, so the lower one drops its copy. With
                          // 5 rings the halves get 2 and 3, that is 3 + 4 - 1 = 6 profile points,
                          // which make 5 bands.
                          profile.insert(profile.end(), lower.begin() + 1, lower.end());
                          b.Lathe(profile, segments);
                      });
}

std::shared_ptr<const Mesh> Mesh::Capsule(float radius, float height, int segments, int rings) {
    segments = std::max(segments, 3);
    rings = std::max(rings, 1);
    // Keeps the straight part from going negative; a height below the diameter gives a sphere.
    // Unlike in Sphere, `rings` counts for each half.
    height = std::max(height, 2 * radius);
    return CachedMesh(MeshShape::Capsule,
                      {radius, height, static_cast<float>(segments), static_cast<float>(rings)},
                      [&](MeshBuilder& b) {
                          float half = height * 0.5f;
                          // Radius 0.5 and height 2 give half = 1 and straight = 0.5, so the
                          // equators lie at y = 0.5 and -0.5, and the band Lathe puts between them
                          // is the cylindrical wall.
                          float straight = half - radius;
                          std::vector<ProfilePoint> profile;
                          Hemisphere(profile, radius, straight, true, rings, half);
                          std::vector<ProfilePoint> lower;
                          Hemisphere(lower, radius, -straight, false, rings, half);
                          // Without a straight part the two equators coincide; keep one of them.
                          profile.insert(profile.end(), lower.begin() + (straight > 1e-6f ? 0 : 1),
                                         lower.end());
                          b.Lathe(profile, segments);
                      });
}

std::shared_ptr<const Mesh> Mesh::Cylinder(float radius, float height, int segments) {
    segments = std::max(segments, 3);
    return CachedMesh(MeshShape::Cylinder, {radius, height, static_cast<float>(segments)},
                      [&](MeshBuilder& b) {
                          float h = height * 0.5f;
                          b.Lathe({{radius, h, 1, 0, 1}, {radius, -h, 1, 0, 0}}, segments);
                          b.Cap(radius, h, true, segments);
                          b.Cap(radius, -h, false, segments);
                      });
}

std::shared_ptr<const Mesh> Mesh::Cone(float radius, float height, int segments) {
    segments = std::max(segments, 3);
    return CachedMesh(MeshShape::Cone, {radius, height, static_cast<float>(segments)},
                      [&](MeshBuilder& b) {
                          float h = height * 0.5f;
                          // The side's normal leans up by the slope: (height, radius) in the
                          // (radial, y) plane.
                          float len = std::sqrt(height * height + radius * radius);
                          // For radius 3 and height 4 the length is 5 and the normal (0.8, 0.6),
                          // which is square to the slope (3, -4): 2.4 - 2.4 = 0.
                          float nr = height / len, ny = radius / len;
                          b.Lathe({{0, h, nr, ny, 1}, {radius, -h, nr, ny, 0}}, segments);
                          b.Cap(radius, -h, false, segments);
                      });
}

// `radius` runs from the centre to the middle of the tube. The grid repeats its first row and
// column at the end of both turns, for the same texture seam as in Lathe.
std::shared_ptr<const Mesh> Mesh::Torus(float radius, float tube, int segments, int tubeSegments) {
    segments = std::max(segments, 3);
    tubeSegments = std::max(tubeSegments, 3);
    return CachedMesh(
        MeshShape::Torus,
        {radius, tube, static_cast<float>(segments), static_cast<float>(tubeSegments)},
        [&](MeshBuilder& b) {
            for (int i = 0; i <= segments; ++i) {
                float phi = 2 * kPi * i / segments;
                Vec3 out{std::cos(phi), 0, std::sin(phi)};
                for (int j = 0; j <= tubeSegments; ++j) {
                    float psi = 2 * kPi * j / tubeSegments;
                    Vec3 n = out * std::cos(psi) + Vec3::Up() * std::sin(psi);
                    b.Add(out * radius + n * tube, n,
                          {static_cast<float>(i) / segments, static_cast<float>(j) / tubeSegments});
                }
            }
            auto row = static_cast<uint32_t>(tubeSegments + 1);
            for (uint32_t i = 0; i < static_cast<uint32_t>(segments); ++i) {
                for (uint32_t j = 0; j < static_cast<uint32_t>(tubeSegments); ++j) {
                    uint32_t a = i * row + j, b2 = a + 1, c = a + row, d = c + 1;
                    b.Triangle(a, b2, c);
                    b.Triangle(b2, d, c);
                }
            }
        });
}

// A grid centred on the origin that faces up only, with (n + 1)² vertices and 2n² triangles; 2
// subdivisions give 9 and 8.
std::shared_ptr<const Mesh> Mesh::Plane(Vec2 size, int subdivisions) {
    subdivisions = std::max(subdivisions, 1);
    return CachedMesh(
        MeshShape::Plane, {size.x, size.y, static_cast<float>(subdivisions)}, [&](MeshBuilder& b) {
            int n = subdivisions;
            for (int i = 0; i <= n; ++i) {
                for (int j = 0; j <= n; ++j) {
                    float u = static_cast<float>(i) / n, v = static_cast<float>(j) / n;
                    b.Add({(u - 0.5f) * size.x, 0, (v - 0.5f) * size.y}, Vec3::Up(), {u, v});
                }
            }
            auto row = static_cast<uint32_t>(n + 1);
            for (uint32_t i = 0; i < static_cast<uint32_t>(n); ++i) {
                for (uint32_t j = 0; j < static_cast<uint32_t>(n); ++j) {
                    uint32_t a = i * row + j, c = a + 1, bb = a + row, d = bb + 1;
                    // a at (x0, z0), c at (x0, z1), bb at (x1, z0).
                    b.Triangle(a, c, bb);
                    b.Triangle(c, d, bb);
                }
            }
        });
}

}  // namespace engine
