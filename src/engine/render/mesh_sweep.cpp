// The shapes built from points, each a sweep: a lathe sweeps a profile round the Y axis, an
// extrusion sweeps an outline along Z, a tube sweeps a circle along a curve.
#include <algorithm>
#include <cmath>

#include "engine/render/mesh_internal.h"

namespace engine {

namespace {

using ProfilePoint = MeshBuilder::ProfilePoint;

// [SECTION] Cleaning the input

// The cosine of the sharpest turn still shaded smooth.
float CreaseCos() {
    static const float c = std::cos(kMeshCreaseDegrees * kDeg2Rad);
    return c;
}
// Points closer than this (a micrometre at the game's metre scale) are one point.
constexpr float kSamePoint = 1e-6f;

float FiniteOr(float v, float fallback) {
    return std::isfinite(v) ? v : fallback;
}

bool IsFinite(Vec2 p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}
bool IsFinite(Vec3 p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

float Length2D(Vec2 v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}
float Gap(Vec2 a, Vec2 b) {
    return Length2D(a - b);
}
float Gap(Vec3 a, Vec3 b) {
    return Distance(a, b);
}
Vec2 Normalize2D(Vec2 v) {
    float len = Length2D(v);
    return len > 0 ? v * (1 / len) : Vec2{};
}
float Dot2D(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}

// The first `limit` finite points, each repeat of the point before it dropped.
template <class P>
std::vector<P> CleanPoints(const std::vector<P>& in, size_t limit = kMaxMeshPoints) {
    std::vector<P> out;
    size_t n = std::min(in.size(), limit);
    for (size_t i = 0; i < n; ++i) {
        if (!IsFinite(in[i])) continue;
        if (!out.empty() && Gap(in[i], out.back()) <= kSamePoint) continue;
        out.push_back(in[i]);
    }
    return out;
}

// [SECTION] Lathe

// The profile as the builder revolves it: v by length, and a normal per point that is smooth
// where the profile turns gently and split (the point doubled, the band between cut) where it
// turns sharply.
std::vector<ProfilePoint> LatheProfile(const std::vector<Vec2>& points) {
    size_t n = points.size();
    std::vector<Vec2> normals(n - 1);  // of each segment, in the (radial, y) plane
    std::vector<float> along(n, 0);
    for (size_t i = 0; i + 1 < n; ++i) {
        Vec2 d = Normalize2D(points[i + 1] - points[i]);
        normals[i] = {-d.y, d.x};
        along[i + 1] = along[i] + Length2D(points[i + 1] - points[i]);
    }
    float total = along.back();
    std::vector<ProfilePoint> out;
    auto add = [&](size_t i, Vec2 normal, bool cut) {
        out.push_back({points[i].x, points[i].y, normal.x, normal.y, along[i] / total, cut});
    };
    for (size_t i = 0; i < n; ++i) {
        bool first = i == 0, last = i + 1 == n;
        if (first || last) {
            Vec2 normal = normals[first ? 0 : n - 2];
            // On the axis the surface meets its own mirror image, whose normal is (-nr, ny):
            // a gentle meeting is a smooth pole facing straight along the axis, a sharp one an
            // apex that keeps the segment's normal.
            if (points[i].x == 0 && normal.y * normal.y - normal.x * normal.x >= CreaseCos()) {
                normal = {0, normal.y > 0 ? 1.0f : -1.0f};
            }
            add(i, normal, false);
            continue;
        }
        Vec2 before = normals[i - 1], after = normals[i];
        if (Dot2D(before, after) >= CreaseCos()) {
            add(i, Normalize2D(before + after), false);
        } else {
            add(i, before, false);
            add(i, after, true);
        }
    }
    return out;
}

// [SECTION] Extrusion

float Cross2(Vec2 a, Vec2 b, Vec2 c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

float SignedArea(const std::vector<Vec2>& poly) {
    float area = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        Vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
        area += a.x * b.y - b.x * a.y;
    }
    return area / 2;
}

bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    return Cross2(a, b, p) >= 0 && Cross2(b, c, p) >= 0 && Cross2(c, a, p) >= 0;
}

// Triangles (index triples into `poly`) covering a counter-clockwise simple polygon, by ear
// clipping: a corner is cut off when it turns left and no other corner lies in or on its
// triangle; only corners that do not turn left need looking at, since one of them lies inside
// whenever any corner does. Turns whose area is at most `flat` count as no turn.
std::vector<uint32_t> Triangulate(const std::vector<Vec2>& poly, float flat) {
    auto n = static_cast<uint32_t>(poly.size());
    std::vector<uint32_t> out, prev(n), next(n);
    for (uint32_t i = 0; i < n; ++i) {
        prev[i] = (i + n - 1) % n;
        next[i] = (i + 1) % n;
    }
    auto turn = [&](uint32_t i) { return Cross2(poly[prev[i]], poly[i], poly[next[i]]); };
    auto isEar = [&](uint32_t b) {
        uint32_t a = prev[b], c = next[b];
        Vec2 pa = poly[a], pb = poly[b], pc = poly[c];
        if (turn(b) <= flat) return false;
        for (uint32_t k = next[c]; k != a; k = next[k]) {
            Vec2 p = poly[k];
            if (turn(k) > flat || p == pa || p == pb || p == pc) continue;
            if (InTriangle(p, pa, pb, pc)) return false;
        }
        return true;
    };
    auto clip = [&](uint32_t b, bool keep) {
        if (keep) out.insert(out.end(), {prev[b], b, next[b]});
        next[prev[b]] = next[b];
        prev[next[b]] = prev[b];
        return next[b];
    };
    uint32_t at = 0, left = n, misses = 0;
    while (left > 3) {
        if (isEar(at)) {
            at = clip(at, true);
            --left;
            misses = 0;
        } else if (++misses >= left) {
            // No ear anywhere: the outline crosses or touches itself. Cut the corner that turns
            // left the most (dropping it without a triangle when none does), so the loop ends.
            uint32_t best = at;
            for (uint32_t k = next[at]; k != at; k = next[k]) {
                if (turn(k) > turn(best)) best = k;
            }
            at = clip(best, turn(best) > flat);
            --left;
            misses = 0;
        } else {
            at = next[at];
        }
    }
    if (turn(at) > flat) clip(at, true);
    return out;
}

// One loop of vertices round the outline at a step of the rim: shrunk by `inset`, at `z`, its
// normals tilted towards +-Z by `tilt` radians (`side` -1 at the front, +1 at the back).
struct RimRing {
    float inset, z, tilt, side;
};

void BuildExtrusion(MeshBuilder& b, std::vector<Vec2> outline, float depth, float bevel,
                    int steps) {
    if (outline.size() < 3) return;
    Vec2 lo = outline[0], hi = outline[0];
    for (Vec2 p : outline) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    float scale = std::max(hi.x - lo.x, hi.y - lo.y);
    float flat = scale * scale * 1e-7f;
    float area = SignedArea(outline);
    if (std::abs(area) <= flat) return;
    if (area < 0) std::reverse(outline.begin(), outline.end());
    size_t n = outline.size();

    // Edge i runs from point i to point i + 1; its outward normal is its direction turned
    // clockwise. At a gentle corner both edges share the averaged normal.
    std::vector<Vec2> edgeNormal(n), smooth(n), miter(n);
    std::vector<bool> isSmooth(n);
    std::vector<float> along(n + 1, 0);
    for (size_t i = 0; i < n; ++i) {
        Vec2 d = Normalize2D(outline[(i + 1) % n] - outline[i]);
        edgeNormal[i] = {d.y, -d.x};
        along[i + 1] = along[i] + Length2D(outline[(i + 1) % n] - outline[i]);
    }
    for (size_t i = 0; i < n; ++i) {
        Vec2 before = edgeNormal[(i + n - 1) % n], after = edgeNormal[i];
        float c = Dot2D(before, after);
        isSmooth[i] = c >= CreaseCos();
        smooth[i] = Normalize2D(before + after);
        // Where both edges, moved in by 1, meet. Held to 4 at needle-sharp corners.
        miter[i] = (before + after) * (1 / std::max(1 + c, 0.125f));
    }

    // The rings from the front face's edge to the back face's: round the front rim, along the
    // side, round the back rim. Without a bevel the side runs from face to face.
    float half = depth / 2;
    std::vector<RimRing> rings;
    if (bevel > 0) {
        for (int k = steps; k >= 0; --k) {
            float t = 0.5f * kPi * static_cast<float>(k) / static_cast<float>(steps);
            rings.push_back(
                {bevel * (1 - std::cos(t)), -(half - bevel) - bevel * std::sin(t), t, -1});
        }
        for (int k = 0; k <= steps; ++k) {
            float t = 0.5f * kPi * static_cast<float>(k) / static_cast<float>(steps);
            rings.push_back(
                {bevel * (1 - std::cos(t)), (half - bevel) + bevel * std::sin(t), t, 1});
        }
    } else {
        rings = {{0, -half, 0, -1}, {0, half, 0, 1}};
    }
    b.Reserve(n * (rings.size() - 1) * 4 + 2 * n, n * (rings.size() - 1) * 6 + 6 * n);
    auto at = [&](size_t i, float inset) { return outline[i % n] - miter[i % n] * inset; };
    auto normal = [](Vec2 side, float tilt, float sign) {
        return Vec3{side.x * std::cos(tilt), side.y * std::cos(tilt), sign * std::sin(tilt)};
    };

    for (size_t i = 0; i < n; ++i) {
        size_t j = (i + 1) % n;
        Vec2 ni = isSmooth[i] ? smooth[i] : edgeNormal[i];
        Vec2 nj = isSmooth[j] ? smooth[j] : edgeNormal[i];
        float ui = along[i] / along[n], uj = along[i + 1] / along[n];
        for (size_t r = 0; r + 1 < rings.size(); ++r) {
            RimRing r0 = rings[r], r1 = rings[r + 1];
            if (r1.z - r0.z <= 0 && r1.inset == r0.inset) continue;  // a side of no height
            // A one-step bevel is a flat chamfer, tilted halfway; the side and a rounded rim
            // take each ring's own tilt.
            bool chamfer = steps == 1 && r0.side == r1.side && bevel > 0;
            float t0 = chamfer ? 0.25f * kPi : r0.tilt, t1 = chamfer ? 0.25f * kPi : r1.tilt;
            // Only a flat shape (no depth) has no side, so depth is above 0 here.
            float v0 = (r0.z + half) / depth, v1 = (r1.z + half) / depth;
            auto p = [&](size_t k, const RimRing& ring) {
                Vec2 q = at(k, ring.inset);
                return Vec3{q.x, q.y, ring.z};
            };
            uint32_t a = b.Add(p(i, r0), normal(ni, t0, r0.side), {ui, v0});
            uint32_t bb = b.Add(p(j, r0), normal(nj, t0, r0.side), {uj, v0});
            uint32_t c = b.Add(p(j, r1), normal(nj, t1, r1.side), {uj, v1});
            uint32_t d = b.Add(p(i, r1), normal(ni, t1, r1.side), {ui, v1});
            b.Triangle(a, bb, c);
            b.Triangle(a, c, d);
        }
    }

    // The faces: the outline shrunk by the bevel, cut into triangles once, laid at both ends.
    std::vector<Vec2> face(n);
    for (size_t i = 0; i < n; ++i)
        face[i] = at(i, bevel);
    std::vector<uint32_t> triangles = Triangulate(face, flat);
    float width = std::max(hi.x - lo.x, 1e-12f), height = std::max(hi.y - lo.y, 1e-12f);
    auto base = static_cast<uint32_t>(b.mesh->vertices().size());
    for (Vec2 q : face) {
        b.Add({q.x, q.y, -half}, {0, 0, -1}, {(q.x - lo.x) / width, (hi.y - q.y) / height});
    }
    for (Vec2 q : face) {
        b.Add({q.x, q.y, half}, {0, 0, 1}, {(hi.x - q.x) / width, (hi.y - q.y) / height});
    }
    auto back = static_cast<uint32_t>(base + n);
    for (size_t t = 0; t < triangles.size(); t += 3) {
        // Counter-clockwise in XY points +Z: right for the back, turned round for the front.
        b.Triangle(base + triangles[t], base + triangles[t + 2], base + triangles[t + 1]);
        b.Triangle(back + triangles[t], back + triangles[t + 1], back + triangles[t + 2]);
    }
}

// [SECTION] Tube

// A centripetal Catmull-Rom point between p1 and p2 (u in 0..1): knots spaced by the square
// root of the distance between points, which keeps the curve free of cusps and self-loops.
Vec3 CentripetalCatmullRom(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float u) {
    float t0 = 0;
    float t1 = t0 + std::sqrt(Distance(p0, p1));
    float t2 = t1 + std::sqrt(Distance(p1, p2));
    float t3 = t2 + std::sqrt(Distance(p2, p3));
    float t = Lerp(t1, t2, u);
    auto mix = [t](Vec3 a, Vec3 b, float ta, float tb) {
        return a * ((tb - t) / (tb - ta)) + b * ((t - ta) / (tb - ta));
    };
    Vec3 a1 = mix(p0, p1, t0, t1), a2 = mix(p1, p2, t1, t2), a3 = mix(p2, p3, t2, t3);
    Vec3 b1 = mix(a1, a2, t0, t2), b2 = mix(a2, a3, t1, t3);
    return mix(b1, b2, t1, t2);
}

// The curve through `points` sampled `perSpan` times between each two of them. The ends are
// steered by mirrored points, so the curve leaves its first point heading for the second.
std::vector<Vec3> SamplePath(const std::vector<Vec3>& points, int perSpan) {
    size_t n = points.size();
    auto control = [&](std::ptrdiff_t i) {
        if (i < 0) return points[0] * 2 - points[1];
        if (i >= static_cast<std::ptrdiff_t>(n)) return points[n - 1] * 2 - points[n - 2];
        return points[static_cast<size_t>(i)];
    };
    std::vector<Vec3> out;
    for (size_t s = 0; s + 1 < n; ++s) {
        auto i = static_cast<std::ptrdiff_t>(s);
        for (int k = 0; k < perSpan; ++k) {
            out.push_back(CentripetalCatmullRom(control(i - 1), control(i), control(i + 1),
                                                control(i + 2), static_cast<float>(k) / perSpan));
        }
    }
    out.push_back(points.back());
    return CleanPoints(out, out.size());
}

void BuildTube(MeshBuilder& b, const std::vector<Vec3>& points, float r0, float r1, int radial,
               int perSpan) {
    if (points.size() < 2) return;
    std::vector<Vec3> x = SamplePath(points, perSpan);
    size_t n = x.size();
    if (n < 2) return;

    // Tangents halve the turn at each sample, so every ring lies in the plane that bisects the
    // joint between its two pieces of path and the tube keeps its thickness through the joint.
    std::vector<Vec3> tangent(n);
    std::vector<float> along(n, 0);
    for (size_t i = 0; i < n; ++i) {
        Vec3 in = i > 0 ? Normalize(x[i] - x[i - 1]) : Vec3{};
        Vec3 out = i + 1 < n ? Normalize(x[i + 1] - x[i]) : Vec3{};
        Vec3 t = Normalize(in + out);
        tangent[i] = Length(t) > 0 ? t : out;
        if (i > 0) along[i] = along[i - 1] + Distance(x[i], x[i - 1]);
    }
    float total = along.back();

    // The first ring starts on the side nearest +Y; each next one is carried along by two
    // reflections (the rotation-minimising frame), which never spins round the path.
    std::vector<Vec3> side(n);
    Vec3 up = Length(Cross(tangent[0], Vec3::Up())) > 1e-3f ? Vec3::Up() : Vec3::Forward();
    side[0] = Normalize(up - tangent[0] * Dot(up, tangent[0]));
    for (size_t i = 0; i + 1 < n; ++i) {
        Vec3 v1 = x[i + 1] - x[i];
        float c1 = Dot(v1, v1);
        Vec3 rL = side[i] - v1 * (2 / c1 * Dot(v1, side[i]));
        Vec3 tL = tangent[i] - v1 * (2 / c1 * Dot(v1, tangent[i]));
        Vec3 v2 = tangent[i + 1] - tL;
        float c2 = Dot(v2, v2);
        Vec3 next = c2 > 1e-12f ? rL - v2 * (2 / c2 * Dot(v2, rL)) : rL;
        side[i + 1] = Normalize(next - tangent[i + 1] * Dot(next, tangent[i + 1]));
    }

    // The surface leans against the path by the taper's slope: its normal is the ring's outward
    // direction minus the tangent times dr/ds.
    float slope = (r1 - r0) / total;
    auto radiusAt = [&](size_t i) { return Lerp(r0, r1, along[i] / total); };
    auto row = static_cast<uint32_t>(radial + 1);
    auto perRing = static_cast<size_t>(radial);
    b.Reserve(n * (perRing + 1) + 2 * (perRing + 1), (n - 1) * perRing * 6 + 6 * perRing);
    auto base = static_cast<uint32_t>(b.mesh->vertices().size());
    std::vector<Vec2> around(perRing + 1);
    for (size_t j = 0; j <= perRing; ++j) {
        float a = 2 * kPi * static_cast<float>(j) / static_cast<float>(radial);
        around[j] = {std::cos(a), std::sin(a)};
    }
    for (size_t i = 0; i < n; ++i) {
        Vec3 other = Cross(tangent[i], side[i]);
        float r = radiusAt(i);
        for (int j = 0; j <= radial; ++j) {
            Vec2 cs = around[static_cast<size_t>(j)];
            Vec3 dir = side[i] * cs.x + other * cs.y;
            b.Add(x[i] + dir * r, Normalize(dir - tangent[i] * slope),
                  {along[i] / total, static_cast<float>(j) / static_cast<float>(radial)});
        }
    }
    for (uint32_t i = 0; i + 1 < n; ++i) {
        bool thisRing = radiusAt(i) > 0, nextRing = radiusAt(i + 1) > 0;
        for (uint32_t j = 0; j < static_cast<uint32_t>(radial); ++j) {
            uint32_t a = base + i * row + j, bb = a + 1, c = a + row, d = c + 1;
            if (thisRing) b.Triangle(a, bb, c);
            if (nextRing) b.Triangle(bb, d, c);
        }
    }

    // Flat caps; an end that tapered to a point needs none.
    auto cap = [&](size_t i, bool end) {
        float r = radiusAt(i);
        if (r <= 0) return;
        Vec3 facing = end ? tangent[i] : -tangent[i];
        Vec3 other = Cross(tangent[i], side[i]);
        uint32_t center = b.Add(x[i], facing, {0.5f, 0.5f});
        auto first = static_cast<uint32_t>(b.mesh->vertices().size());
        for (size_t j = 0; j < perRing; ++j) {
            Vec2 cs = around[j];
            b.Add(x[i] + (side[i] * cs.x + other * cs.y) * r, facing,
                  {0.5f + 0.5f * cs.x, 0.5f - 0.5f * cs.y});
        }
        for (uint32_t j = 0; j < static_cast<uint32_t>(radial); ++j) {
            uint32_t p = first + j, q = first + (j + 1) % static_cast<uint32_t>(radial);
            if (end) {
                b.Triangle(center, p, q);
            } else {
                b.Triangle(center, q, p);
            }
        }
    };
    cap(0, false);
    cap(n - 1, true);
}

void AppendKey(std::vector<float>& key, const std::vector<Vec2>& points) {
    for (Vec2 p : points)
        key.insert(key.end(), {p.x, p.y});
}
void AppendKey(std::vector<float>& key, const std::vector<Vec3>& points) {
    for (Vec3 p : points)
        key.insert(key.end(), {p.x, p.y, p.z});
}

}  // namespace

// [SECTION] Public builders

std::shared_ptr<const Mesh> Mesh::Lathe(const std::vector<Vec2>& profile, int segments,
                                        float sweepDegrees) {
    segments = std::clamp(segments, 3, 256);
    float sweep = Clamp(FiniteOr(sweepDegrees, 0), 0, 360);
    std::vector<Vec2> clamped;
    clamped.reserve(profile.size());
    for (Vec2 p : profile)
        clamped.push_back({std::max(p.x, 0.0f), p.y});
    std::vector<Vec2> points = CleanPoints(clamped);
    std::vector<float> key{static_cast<float>(segments), sweep};
    AppendKey(key, points);
    return CachedMesh(MeshShape::Lathe, key, [&](MeshBuilder& b) {
        if (points.size() < 2 || sweep <= 0) return;
        b.Lathe(LatheProfile(points), segments, sweep * kDeg2Rad);
    });
}

std::shared_ptr<const Mesh> Mesh::Extrude(const std::vector<Vec2>& outline, float depth,
                                          float bevel, int bevelSteps) {
    depth = std::max(FiniteOr(depth, 0), 0.0f);
    bevel = Clamp(FiniteOr(bevel, 0), 0, depth / 2);
    bevelSteps = bevel > 0 ? std::clamp(bevelSteps, 1, 16) : 0;
    std::vector<Vec2> points = CleanPoints(outline);
    // An outline may end where it began; the loop closes by itself.
    if (points.size() >= 2 && Gap(points.front(), points.back()) <= kSamePoint) points.pop_back();
    std::vector<float> key{depth, bevel, static_cast<float>(bevelSteps)};
    AppendKey(key, points);
    return CachedMesh(MeshShape::Extrusion, key,
                      [&](MeshBuilder& b) { BuildExtrusion(b, points, depth, bevel, bevelSteps); });
}

std::shared_ptr<const Mesh> Mesh::Tube(const std::vector<Vec3>& path, float radius,
                                       int radialSegments, int samplesPerSpan) {
    return TubeTapered(path, radius, radius, radialSegments, samplesPerSpan);
}

std::shared_ptr<const Mesh> Mesh::TubeTapered(const std::vector<Vec3>& path, float startRadius,
                                              float endRadius, int radialSegments,
                                              int samplesPerSpan) {
    radialSegments = std::clamp(radialSegments, 3, 64);
    samplesPerSpan = std::clamp(samplesPerSpan, 1, 64);
    startRadius = std::max(FiniteOr(startRadius, 0), 0.0f);
    endRadius = std::max(FiniteOr(endRadius, 0), 0.0f);
    std::vector<Vec3> points = CleanPoints(path);
    std::vector<float> key{startRadius, endRadius, static_cast<float>(radialSegments),
                           static_cast<float>(samplesPerSpan)};
    AppendKey(key, points);
    return CachedMesh(MeshShape::Tube, key, [&](MeshBuilder& b) {
        if (startRadius <= 0 && endRadius <= 0) return;
        BuildTube(b, points, startRadius, endRadius, radialSegments, samplesPerSpan);
    });
}

}  // namespace engine
