// Vectors, quaternions and colours of the engine, with the conventions the game relies on:
// the sea is the x-z plane, y is up; rotations are quaternions; stored rotations are Euler
// angles in degrees applied in the order z, x, y (roll, pitch, yaw) about the world axes.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Platform::Engine {

namespace Mathf {
inline constexpr float PI = 3.14159265358979f;
inline constexpr float TWO_PI = 2.0f * PI;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
// The smallest positive float, far too small to serve as a tolerance; use Approximately for that.
inline constexpr float Epsilon = 1.401298e-45f;

// If lo is greater than hi, the result is hi.
inline float Clamp(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
// Stops at the ends: Lerp(10, 20, 1.5) is 20, where LerpUnclamped gives 25.
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Wraps t into [0, length): used for normalised animation times.
inline float Repeat(float t, float length) {
    // floor rounds down, so negative input wraps upwards: for -0.25 and length 1, floor gives -1
    // and the result is 0.75. The length must not be zero.
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}
// Rounds to the nearest integer, halves to the even neighbour.
inline float Round(float v) { return std::nearbyint(v); }
// 2.5 becomes 2 and 3.5 becomes 4 in the default rounding mode.
inline int RoundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }
inline bool Approximately(float a, float b) {
    // The tolerance is a millionth of the larger magnitude, but at least about 9.5e-7 so that
    // values near zero can match. 1000 and 1000.0005 are equal here, 1000 and 1000.002 are not.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1.1920929e-7f * 8.0f);
}
}  // namespace Mathf

struct Vector2 {
    float x = 0, y = 0;
    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    constexpr bool operator==(const Vector2&) const = default;
    float Length() const { return std::sqrt(x * x + y * y); }
};

struct Vector3 {
    float x = 0, y = 0, z = 0;
    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    static constexpr Vector3 Zero() { return {0, 0, 0}; }
    static constexpr Vector3 One() { return {1, 1, 1}; }
    static constexpr Vector3 Up() { return {0, 1, 0}; }
    static constexpr Vector3 Forward() { return {0, 0, 1}; }
    static constexpr Vector3 Right() { return {1, 0, 0}; }

    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vector3& operator+=(Vector3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    constexpr Vector3& operator-=(Vector3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    constexpr Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    // Exact comparison; use SqrDistance for "close enough".
    constexpr bool operator==(const Vector3&) const = default;

    constexpr float SqrMagnitude() const { return x * x + y * y + z * z; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    // Unit vector, or zero for vectors too short to have a direction.
    Vector3 Normalized() const {
        const float m = Magnitude();
        // The cutoff avoids dividing by a length near zero. LookRotation tests for the exact zero
        // returned here to detect directions it can't use.
        return m > 1e-5f ? *this / m : Zero();
    }

    static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
        // The order of arguments sets the sign: Up x Forward is Right, and swapping them gives the
        // opposite vector.
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).Magnitude(); }
    // Saves the square root, so compare it with a squared limit: 4 for a distance of 2.
    static constexpr float SqrDistance(Vector3 a, Vector3 b) { return (a - b).SqrMagnitude(); }
    static Vector3 Lerp(Vector3 a, Vector3 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
    static constexpr Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
    static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
};

constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }

struct Quaternion {
    // The default is the identity, with the scalar part w stored last.
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quaternion Identity() { return {0, 0, 0, 1}; }

    static Quaternion AngleAxis(float degrees, Vector3 axis) {
        const Vector3 a = axis.Normalized();
        // A quaternion holds half the angle: 90 degrees about Up gives about (0, 0.707, 0, 0.707),
        // which turns Forward into Right.
        const float half = degrees * Mathf::Deg2Rad * 0.5f;
        const float s = std::sin(half);
        return {a.x * s, a.y * s, a.z * s, std::cos(half)};
    }

    // Rotation by Euler angles in degrees: z first, then x, then y (each about the world axis).
    static Quaternion Euler(Vector3 degrees) {
        // The rightmost factor acts first on a vector, so the written order y, x, z applies z,
        // then x, then y. Reordering the factors changes the rotation.
        return AngleAxis(degrees.y, Vector3::Up()) * AngleAxis(degrees.x, Vector3::Right()) *
               AngleAxis(degrees.z, Vector3::Forward());
    }
    static Quaternion Euler(float x, float y, float z) { return Euler(Vector3{x, y, z}); }

    // Euler angles in degrees, each in [0, 360), that Euler() turns back into this rotation.
    Vector3 EulerAngles() const {
        // The matrix formulas below hold for unit quaternions only.
        const Quaternion q = Normalized();
        // Rotation matrix entries needed for the y-x-z decomposition.
        const float m12 = 2.0f * (q.y * q.z - q.w * q.x);
        // For this rotation order m12 is minus the sine of the x angle. Rounding can push it
        // slightly past 1, where asin would return NaN.
        const float sx = Mathf::Clamp(-m12, -1.0f, 1.0f);
        float ex, ey, ez;
        ex = std::asin(sx);
        // The limit lies about a quarter of a degree from straight up or down. Nearer than that,
        // the atan2 arguments for y and z both approach zero and the angles become unreliable.
        if (std::fabs(sx) < 0.99999f) {
            const float m02 = 2.0f * (q.x * q.z + q.w * q.y);
            const float m22 = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
            const float m10 = 2.0f * (q.x * q.y + q.w * q.z);
            const float m11 = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
            ey = std::atan2(m02, m22);
            ez = std::atan2(m10, m11);
        } else {
            // Gimbal lock: put the whole turn about the vertical axis.
            const float m20 = 2.0f * (q.x * q.z - q.w * q.y);
            const float m00 = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
            // Here y and z turn about the same line, so just their combination can be recovered:
            // Euler(90, 30, 10) comes back as about (90, 20, 0), the same rotation with different
            // angles.
            ey = std::atan2(-m20, m00);
            ez = 0.0f;
        }
        auto wrap = [](float rad) {
            float d = rad * Mathf::Rad2Deg;
            d = std::fmod(d, 360.0f);
            // fmod keeps the sign, so -30 becomes 330.
            if (d < 0) d += 360.0f;
            // A tiny negative angle plus 360 can round to exactly 360, which must become 0 to stay
            // in range.
            if (d >= 360.0f) d -= 360.0f;
            return d;
        };
        return {wrap(ex), wrap(ey), wrap(ez)};
    }

    // Rotation whose forward (+z) points along `forward` with `up` kept as close to up as possible.
    static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::Up()) {
        Vector3 f = forward.Normalized();
        // A zero direction gives no rotation instead of a degenerate matrix.
        if (f == Vector3::Zero()) return Identity();
        Vector3 r = Vector3::Cross(up, f).Normalized();
        if (r == Vector3::Zero()) {
            // Looking straight along `up`: pick any right vector.
            r = Vector3::Cross(Vector3::Forward(), f).Normalized();
            // Reached when `up` and the direction both lie along z, so both cross products vanish.
            if (r == Vector3::Zero()) r = Vector3::Right();
        }
        // Already of unit length, as f and r are perpendicular unit vectors.
        const Vector3 u = Vector3::Cross(f, r);
        // Matrix columns r, u, f to quaternion.
        const float m00 = r.x, m01 = u.x, m02 = f.x;
        const float m10 = r.y, m11 = u.y, m12 = f.y;
        const float m20 = r.z, m21 = u.z, m22 = f.z;
        const float trace = m00 + m11 + m22;
        Quaternion q;
        // For a rotation matrix the trace is 4w² - 1, so a positive one means |w| is above 0.5 and
        // s = 4w is a sound divisor. The other branches solve for the largest of x, y and z first,
        // for the same reason.
        if (trace > 0.0f) {
            const float s = std::sqrt(trace + 1.0f) * 2.0f;
            q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
        } else if (m00 > m11 && m00 > m22) {
            const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
            q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
        } else if (m11 > m22) {
            // Looking along -z lands here: m11 is 1, the other two diagonal entries are -1, s is 4
            // and the result is (0, 1, 0, 0), a half turn about y.
            const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
            q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
        } else {
            const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
            q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
        }
        return q.Normalized();
    }

    constexpr Quaternion operator*(Quaternion o) const {
        // Not commutative: a * b applies b first, then a.
        return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
                w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
    }
    constexpr Vector3 operator*(Vector3 v) const {
        const Vector3 u{x, y, z};
        // Rotates without building a matrix. The shortcut assumes unit length; any other length
        // distorts the result.
        const Vector3 t = Vector3::Cross(u, v) * 2.0f;
        return v + t * w + Vector3::Cross(u, t);
    }
    constexpr bool operator==(const Quaternion&) const = default;

    static constexpr float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    Quaternion Normalized() const {
        const float m = std::sqrt(Dot(*this, *this));
        // An all-zero quaternion has no direction, so it becomes the identity.
        return m > 1e-12f ? Quaternion{x / m, y / m, z / m, w / m} : Identity();
    }
    // This is the conjugate, which equals the inverse for unit quaternions; normalise others
    // first.
    constexpr Quaternion Inverse() const { return {-x, -y, -z, w}; }

    // Normalised linear interpolation along the shorter arc; t is clamped to [0, 1].
    static Quaternion Lerp(Quaternion a, Quaternion b, float t) {
        t = Mathf::Clamp01(t);
        // q and -q are the same rotation. Flipping b when the dot product is negative takes the
        // short way round; without it, halfway between (0, 0, 0, 1) and (0, 0, 0, -1) would be all
        // zeros.
        const float sign = Dot(a, b) < 0.0f ? -1.0f : 1.0f;
        return Quaternion{a.x + (b.x * sign - a.x) * t, a.y + (b.y * sign - a.y) * t,
                          a.z + (b.z * sign - a.z) * t, a.w + (b.w * sign - a.w) * t}
            .Normalized();
    }
    // Angle in degrees between two rotations.
    static float Angle(Quaternion a, Quaternion b) {
        // The absolute value treats q and -q as equal, so the angle lies in 0 to 180. The cap
        // keeps rounding from giving acos a value above 1.
        const float d = std::min(std::fabs(Dot(a.Normalized(), b.Normalized())), 1.0f);
        // Angles below roughly 0.16 degrees are reported as 0.
        return d > 0.999999f ? 0.0f : 2.0f * std::acos(d) * Mathf::Rad2Deg;
    }
};

struct Color {
    // The default is opaque white, not transparent; use Clear() for that.
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    constexpr bool operator==(const Color&) const = default;
    static Color Lerp(Color x, Color y, float t) {
        t = Mathf::Clamp01(t);
        // Alpha is blended like the other channels: halfway from White() to Clear() is 0.5 in all
        // four.
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }
};

}  // namespace Platform::Engine
