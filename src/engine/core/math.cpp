/*
 * Builds, combines and inverts rotations (quaternions) and 4x4 matrices. Matrices are stored
 * column by column, the entry at row r of column c being m[c * 4 + r], and multiply column
 * vectors, so in a product the right-hand factor acts first. Euler and axis angles come in and go
 * out in degrees, with radians used inside. Rotate, Slerp, AngleBetween and TRS expect quaternions
 * of unit length. Where a quaternion or matrix is too near zero or singular to divide by, the
 * identity is returned.
 */
#include "engine/core/math.h"

#include <algorithm>
#include <iterator>

namespace engine {

// A quaternion holds half the turn: 90 degrees about Y gives (0, 0.707, 0, 0.707).
Quat Quat::AngleAxis(float degrees, Vec3 axis) {
    Vec3 n = Normalize(axis);
    float half = degrees * kDeg2Rad * 0.5f;
    float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

// The rightmost factor acts first: the turn about Z, then X, then Y. EulerAngles undoes exactly
// this order, so the two must change together.
Quat Quat::Euler(Vec3 d) {
    return AngleAxis(d.y, Vec3::Up()) * AngleAxis(d.x, Vec3::Right()) *
           AngleAxis(d.z, Vec3::Forward());
}

Vec3 Quat::EulerAngles() const {
    // Inverse of Euler(): q = Ry * Rx * Rz.
    float sinX = 2.0f * (w * x - y * z);
    // Rounding can push the sine slightly past 1, where asin would give NaN.
    sinX = Clamp(sinX, -1.0f, 1.0f);
    float ax = std::asin(sinX);
    float ay, az;
    if (std::fabs(sinX) < 0.9999f) {
        ay = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y));
        az = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z));
    } else {
        // With X beyond about 89.2 degrees either way, the Y and Z turns share nearly one axis and
        // cannot be told apart. Z is set to 0 and Y takes the whole turn.
        ay = std::atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z));
        az = 0;
    }
    // Negative angles move up by a full turn: -30 becomes 330.
    auto wrap = [](float deg) { return deg < 0 ? deg + 360.0f : deg; };
    return {wrap(ax * kRad2Deg), wrap(ay * kRad2Deg), wrap(az * kRad2Deg)};
}

// Expands q * v * inverse(q) into two cross products, which holds for a unit q only. For 90
// degrees about Y and v = (0, 0, 1), t is (1.414, 0, 0), t * w is (1, 0, 0) and Cross(u, t) is (0,
// 0, -1), giving (1, 0, 0).
Vec3 Rotate(Quat q, Vec3 v) {
    Vec3 u{q.x, q.y, q.z};
    Vec3 t = Cross(u, v) * 2.0f;
    return v + t * q.w + Cross(u, t);
}

Quat Normalize(Quat q) {
    float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (len < 1e-9f) return Quat::Identity();
    return {q.x / len, q.y / len, q.z / len, q.w / len};
}

// Dividing the conjugate by the squared length makes this right for quaternions that are not of
// unit length too.
Quat Inverse(Quat q) {
    float n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (n < 1e-12f) return Quat::Identity();
    return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

SlerpSpan SlerpSpan::Between(Quat a, Quat b) {
    float cosTheta = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // q and -q are the same rotation, so negating one end takes the shorter way round. A dot of
    // -0.5 becomes 0.5, an arc of 60 degrees rather than 120.
    if (cosTheta < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        cosTheta = -cosTheta;
    }
    SlerpSpan span;
    span.from = a;
    span.to = b;
    // Below an arc of about 1.8 degrees sinTheta nears zero, and At would divide by it; such spans
    // are marked for plain interpolation and their angle is not computed.
    span.close = cosTheta > 0.9995f;
    if (!span.close) {
        span.theta = std::acos(cosTheta);
        span.sinTheta = std::sin(span.theta);
    }
    return span;
}

Quat SlerpSpan::At(float t) const {
    const Quat& a = from;
    const Quat& b = to;
    if (close) {
        return Normalize(
            {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), Lerp(a.z, b.z, t), Lerp(a.w, b.w, t)});
    }
    // The weights are 1 and 0 at t = 0, and 0 and 1 at t = 1. Halfway along a 60 degree arc both
    // are 0.577, which keeps the result at unit length.
    float wa = std::sin((1 - t) * theta) / sinTheta;
    float wb = std::sin(t * theta) / sinTheta;
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

Quat Slerp(Quat a, Quat b, float t) {
    return SlerpSpan::Between(a, b).At(t);
}

Quat LookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = Normalize(forward);
    if (Length(f) < 1e-6f) return Quat::Identity();
    Vec3 r = Normalize(Cross(up, f));
    // With forward along up the cross product vanishes, so Right stands in for it.
    if (Length(r) < 1e-6f) r = Vec3::Right();
    Vec3 u = Cross(f, r);
    // Rotation matrix columns r, u, f to quaternion.
    float trace = r.x + u.y + f.z;
    Quat q;
    // Each branch divides by four times one component of the quaternion, picked by the trace and
    // the largest diagonal entry so that s stays well away from zero. Facing (0, 0, -1) with up
    // (0, 1, 0) gives a trace of -1, lands in the u.y branch with s = 4 and yields (0, 1, 0, 0).
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2;
        q = {(u.z - f.y) / s, (f.x - r.z) / s, (r.y - u.x) / s, 0.25f * s};
    } else if (r.x > u.y && r.x > f.z) {
        float s = std::sqrt(1.0f + r.x - u.y - f.z) * 2;
        q = {0.25f * s, (u.x + r.y) / s, (f.x + r.z) / s, (u.z - f.y) / s};
    } else if (u.y > f.z) {
        float s = std::sqrt(1.0f + u.y - r.x - f.z) * 2;
        q = {(u.x + r.y) / s, 0.25f * s, (f.y + u.z) / s, (f.x - r.z) / s};
    } else {
        float s = std::sqrt(1.0f + f.z - r.x - u.y) * 2;
        q = {(f.x + r.z) / s, (f.y + u.z) / s, 0.25f * s, (r.y - u.x) / s};
    }
    return Normalize(q);
}

// The absolute value treats q and -q as equal, so the result lies in 0 to 180 degrees; the min
// keeps rounding from taking acos out of its domain.
float AngleBetween(Quat a, Quat b) {
    float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    return 2.0f * std::acos(std::min(d, 1.0f)) * kRad2Deg;
}

// Scales first, then rotates, then translates: each rotation column is multiplied by its own scale
// factor, and t fills the last column.
Mat4 Mat4::TRS(Vec3 t, Quat q, Vec3 s) {
    Mat4 r;
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    r.m[0] = (1 - 2 * (yy + zz)) * s.x;
    r.m[1] = 2 * (xy + wz) * s.x;
    r.m[2] = 2 * (xz - wy) * s.x;
    r.m[3] = 0;
    r.m[4] = 2 * (xy - wz) * s.y;
    r.m[5] = (1 - 2 * (xx + zz)) * s.y;
    r.m[6] = 2 * (yz + wx) * s.y;
    r.m[7] = 0;
    r.m[8] = 2 * (xz + wy) * s.z;
    r.m[9] = 2 * (yz - wx) * s.z;
    r.m[10] = (1 - 2 * (xx + yy)) * s.z;
    r.m[11] = 0;
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    r.m[15] = 1;
    return r;
}

Mat4 Mat4::Perspective(float fovYDegrees, float aspect, float zNear, float zFar) {
    Mat4 r;
    float f = 1.0f / std::tan(fovYDegrees * kDeg2Rad * 0.5f);
    // Entries not set below must be zero, m[15] included, so that w comes out as -z alone.
    std::fill(std::begin(r.m), std::end(r.m), 0.0f);
    r.m[0] = f / aspect;
    r.m[5] = f;
    // Depth maps to -1 at the near plane and 1 at the far one. With planes 1 and 3 the entries are
    // -2 and -3: z = -1 gives -1 / 1, and z = -3 gives 3 / 3.
    r.m[10] = (zFar + zNear) / (zNear - zFar);
    r.m[11] = -1;
    r.m[14] = 2 * zFar * zNear / (zNear - zFar);
    return r;
}

Mat4 Mat4::LookAt(Vec3 eye, Vec3 target, Vec3 up) {
    Vec3 f = Normalize(target - eye);
    Vec3 s = Normalize(Cross(f, up));
    // The up axis is rebuilt from the other two, so the given up need not be perpendicular to the
    // view, only not parallel to it.
    return ViewFromAxes(s, Cross(s, f), f, eye);
}

// The axes become rows, which inverts the camera's rotation if they are perpendicular and of unit
// length. Forward is negated because the view looks down -Z: from (0, 0, 5) facing (0, 0, -1), the
// origin lands at z = -5. Entries not assigned keep the default Mat4's values.
Mat4 Mat4::ViewFromAxes(Vec3 right, Vec3 up, Vec3 forward, Vec3 position) {
    Mat4 v;
    v.m[0] = right.x;
    v.m[4] = right.y;
    v.m[8] = right.z;
    v.m[1] = up.x;
    v.m[5] = up.y;
    v.m[9] = up.z;
    v.m[2] = -forward.x;
    v.m[6] = -forward.y;
    v.m[10] = -forward.z;
    v.m[12] = -Dot(right, position);
    v.m[13] = -Dot(up, position);
    v.m[14] = Dot(forward, position);
    return v;
}

// Maps the box to -1..1 on each axis, with z = -n going to -1 and z = -f to 1. For l = 0 and r =
// 800, x = 800 becomes 2 - 1 = 1.
Mat4 Mat4::Ortho(float l, float r, float b, float t, float n, float f) {
    Mat4 o;
    o.m[0] = 2 / (r - l);
    o.m[5] = 2 / (t - b);
    o.m[10] = -2 / (f - n);
    o.m[12] = -(r + l) / (r - l);
    o.m[13] = -(t + b) / (t - b);
    o.m[14] = -(f + n) / (f - n);
    return o;
}

Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += m[k * 4 + row] * o.m[c * 4 + k];
            r.m[c * 4 + row] = sum;
        }
    }
    return r;
}

// The resulting w is neither computed nor divided by, so this suits affine matrices, not a
// perspective one.
Vec3 Mat4::MultiplyPoint(Vec3 p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
            m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

// Leaves out the translation column: directions turn and scale but do not move.
Vec3 Mat4::MultiplyVector(Vec3 v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

Mat4 Mat4::Inverse() const {
    // General 4x4 inverse by cofactors.
    const float* a = m;
    Mat4 inv;
    float* o = inv.m;
    o[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
           a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    o[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] -
           a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    o[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
           a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    o[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] -
            a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    o[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] -
           a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    o[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
           a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    o[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
           a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    o[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
            a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    o[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
           a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    o[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
           a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    o[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
            a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    o[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
            a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    o[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
           a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    o[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
           a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    o[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
            a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    o[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
            a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // The first row of cofactors times the first column of the matrix gives the determinant, by
    // which every entry must still be divided.
    float det = a[0] * o[0] + a[1] * o[4] + a[2] * o[8] + a[3] * o[12];
    // The bound is absolute: a uniform scale under about 0.0001 already counts as singular.
    if (std::fabs(det) < 1e-12f) return Mat4::Identity();
    for (float& v : inv.m)
        v /= det;
    return inv;
}

}  // namespace engine
