// Small value types for positions, rotations, colours and transforms.
// Quaternions are (x, y, z, w); Euler angles are degrees, applied Z, then X, then Y, as the
// content authoring tools expect. Matrices are column-major, ready for OpenGL.
#pragma once

#include <cmath>

namespace engine {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Vec2&) const = default;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vec3& operator+=(Vec3 o) { return *this = *this + o; }
    constexpr Vec3& operator-=(Vec3 o) { return *this = *this - o; }
    constexpr bool operator==(const Vec3&) const = default;
    static constexpr Vec3 Zero() { return {0, 0, 0}; }
    static constexpr Vec3 One() { return {1, 1, 1}; }
    static constexpr Vec3 Up() { return {0, 1, 0}; }
    static constexpr Vec3 Forward() { return {0, 0, 1}; }
    static constexpr Vec3 Right() { return {1, 0, 0}; }
};

constexpr Vec3 Scale(Vec3 a, Vec3 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}
constexpr float Dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
constexpr Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Length(Vec3 v) {
    return std::sqrt(Dot(v, v));
}
inline float Distance(Vec3 a, Vec3 b) {
    return Length(a - b);
}
inline Vec3 Normalize(Vec3 v) {
    float len = Length(v);
    return len > 1e-6f ? v / len : Vec3{};
}
constexpr float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
constexpr Vec3 Lerp(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * t;
}
constexpr float Clamp01(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}
constexpr float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
    static constexpr Quat Identity() { return {0, 0, 0, 1}; }
    constexpr Quat operator*(Quat q) const {
        return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
                w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z};
    }
    constexpr bool operator==(const Quat&) const = default;
    // Rotation about `axis` (need not be unit length) by `degrees`.
    static Quat AngleAxis(float degrees, Vec3 axis);
    // Rotation from Euler degrees: Z first, then X, then Y.
    static Quat Euler(Vec3 degrees);
    Vec3 EulerAngles() const;
};

Vec3 Rotate(Quat q, Vec3 v);
Quat Normalize(Quat q);
Quat Inverse(Quat q);
// Spherical interpolation along the shorter arc.
Quat Slerp(Quat a, Quat b, float t);
// Slerp between two fixed rotations with the work that does not depend on the fraction done
// once, for keys sampled again and again: At(t) is Slerp(a, b, t), bit for bit (Slerp is made
// of the two).
struct SlerpSpan {
    Quat from, to;  // `to` on the shorter arc from `from`
    float theta = 0, sinTheta = 0;
    bool close = false;  // close enough for a normalised linear blend
    static SlerpSpan Between(Quat a, Quat b);
    Quat At(float t) const;
};
// Rotation whose forward (+Z) looks along `forward` with `up` kept as upright as possible.
Quat LookRotation(Vec3 forward, Vec3 up = Vec3::Up());
float AngleBetween(Quat a, Quat b);

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};
constexpr Color Lerp(Color a, Color b, float t) {
    return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}

// Column-major 4x4 matrix: m[column * 4 + row].
struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    static Mat4 Identity() { return {}; }
    static Mat4 TRS(Vec3 t, Quat r, Vec3 s);
    static Mat4 Perspective(float fovYDegrees, float aspect, float zNear, float zFar);
    static Mat4 LookAt(Vec3 eye, Vec3 target, Vec3 up);
    // Camera space from a camera's unit world axes and position: right along +x, up along +y,
    // forward along -z, as the projection expects.
    static Mat4 ViewFromAxes(Vec3 right, Vec3 up, Vec3 forward, Vec3 position);
    static Mat4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
    Mat4 operator*(const Mat4& o) const;
    Vec3 MultiplyPoint(Vec3 p) const;
    Vec3 MultiplyVector(Vec3 v) const;
    Vec3 Translation() const { return {m[12], m[13], m[14]}; }
    Mat4 Inverse() const;
};

}  // namespace engine
