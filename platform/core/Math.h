#pragma once
// Value types of the engine: vectors, rotations, colours and rectangles, all single precision.
//
// Space is left-handed with +Y up, +Z forward and +X right; positions are metres, angles are
// degrees unless a name says radians. A positive rotation about an axis turns the next axis
// toward the one after it (about +Y, +Z turns toward +X). Every default-constructed value is the
// neutral one: zero vectors, the identity rotation, opaque white.

#include <cmath>
#include <cstdint>
#include <type_traits>

namespace platform {

inline constexpr float Pi = 3.14159265358979323846f;
inline constexpr float Deg2Rad = Pi / 180.0f;
inline constexpr float Rad2Deg = 180.0f / Pi;
// Tolerance under which a vector counts as zero length when normalising.
inline constexpr float kNormalizeEpsilon = 1e-5f;

inline float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
inline int Clamp(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
inline float Clamp01(float v) {
    return Clamp(v, 0.0f, 1.0f);
}
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
inline float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
// Where v lies between a and b, clamped to 0..1; 0 when a == b.
inline float InverseLerp(float a, float b, float v) {
    return a != b ? Clamp01((v - a) / (b - a)) : 0.0f;
}
inline float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}
// Wraps t into [0, length).
inline float Repeat(float t, float length) {
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}
// Shortest signed difference from one angle to another, degrees in (-180, 180].
inline float DeltaAngle(float current, float target) {
    float d = Repeat(target - current, 360.0f);
    return d > 180.0f ? d - 360.0f : d;
}
inline bool Approximately(float a, float b) {
    float scale = std::fmax(std::fabs(a), std::fabs(b));
    return std::fabs(b - a) < std::fmax(1e-6f * scale, 1.1920929e-7f * 8.0f);
}

struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    constexpr bool operator==(const Vector2&) const = default;
    float Magnitude() const { return std::sqrt(x * x + y * y); }
    constexpr float SqrMagnitude() const { return x * x + y * y; }
    static float Distance(Vector2 a, Vector2 b) { return (a - b).Magnitude(); }
};

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    static constexpr Vector3 Zero() { return {0, 0, 0}; }
    static constexpr Vector3 One() { return {1, 1, 1}; }
    static constexpr Vector3 Up() { return {0, 1, 0}; }
    static constexpr Vector3 Down() { return {0, -1, 0}; }
    static constexpr Vector3 Forward() { return {0, 0, 1}; }
    static constexpr Vector3 Back() { return {0, 0, -1}; }
    static constexpr Vector3 Right() { return {1, 0, 0}; }
    static constexpr Vector3 Left() { return {-1, 0, 0}; }

    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vector3& operator+=(Vector3 o) { return *this = *this + o; }
    constexpr Vector3& operator-=(Vector3 o) { return *this = *this - o; }
    constexpr Vector3& operator*=(float s) { return *this = *this * s; }
    constexpr bool operator==(const Vector3&) const = default;

    float Magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr float SqrMagnitude() const { return x * x + y * y + z * z; }
    // Unit vector in the same direction, or zero for a vector shorter than kNormalizeEpsilon.
    Vector3 Normalized() const {
        float m = Magnitude();
        return m > kNormalizeEpsilon ? *this / m : Zero();
    }

    static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static constexpr Vector3 Scale(Vector3 a, Vector3 b) {
        return {a.x * b.x, a.y * b.y, a.z * b.z};
    }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).Magnitude(); }
    static Vector3 Lerp(Vector3 a, Vector3 b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }
    static constexpr Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta);
    // Projection of v onto the plane through the origin with the given normal.
    static Vector3 ProjectOnPlane(Vector3 v, Vector3 planeNormal);
    // Unsigned angle between two directions, degrees in 0..180; 0 when either is zero.
    static float Angle(Vector3 from, Vector3 to);
};

inline constexpr Vector3 operator*(float s, Vector3 v) {
    return v * s;
}

struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quaternion Identity() { return {0, 0, 0, 1}; }
    // Rotation by z degrees about Z, then x about X, then y about Y, all about fixed axes.
    static Quaternion Euler(float x, float y, float z);
    static Quaternion Euler(Vector3 e) { return Euler(e.x, e.y, e.z); }
    static Quaternion AngleAxis(float degrees, Vector3 axis);
    // Rotation whose +Z is along forward and whose +Y is as near to up as it can be; identity
    // for a forward shorter than kNormalizeEpsilon (a zero vector to Normalized). When forward
    // is parallel to up, +Y is taken from the shortest turn of +Z onto forward. Inline: gazing
    // eyes call it once per eye per frame.
    static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::Up());
    // Rotation that turns direction from onto direction to along the shortest arc.
    static Quaternion FromToRotation(Vector3 from, Vector3 to);
    static constexpr float Dot(Quaternion a, Quaternion b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    // Spherical interpolation along the shorter arc; t clamped to 0..1.
    static Quaternion Slerp(Quaternion a, Quaternion b, float t);
    // Same arc, t not clamped, so the turn can overshoot or go back past a.
    static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
    static Quaternion Lerp(Quaternion a, Quaternion b, float t);
    // Turns from toward to by at most maxDegrees.
    static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegrees);
    // Angle of the smallest turn between two rotations, degrees in 0..180.
    static float Angle(Quaternion a, Quaternion b);
    static Quaternion Inverse(Quaternion q) { return q.Conjugate() / Dot(q, q); }
    constexpr Quaternion Conjugate() const { return {-x, -y, -z, w}; }

    Quaternion Normalized() const;
    // Euler angles of the same composition as Euler(), each in [0, 360).
    Vector3 EulerAngles() const;

    // Hamilton product: applying the result turns by rhs first, then by *this.
    constexpr Quaternion operator*(Quaternion r) const {
        return {w * r.x + x * r.w + y * r.z - z * r.y, w * r.y + y * r.w + z * r.x - x * r.z,
                w * r.z + z * r.w + x * r.y - y * r.x, w * r.w - x * r.x - y * r.y - z * r.z};
    }
    constexpr Quaternion operator/(float s) const { return {x / s, y / s, z / s, w / s}; }
    // Rotates v: v + 2w (q x v) + 2 q x (q x v). Inline: it is the inner step of every
    // transform read up a parent chain.
    Vector3 operator*(Vector3 v) const {
        const Vector3 qv(x, y, z);
        const Vector3 t = Vector3::Cross(qv, v) * 2.0f;
        return v + t * w + Vector3::Cross(qv, t);
    }
    constexpr bool operator==(const Quaternion&) const = default;

  private:
    // LookRotation from the orthonormal basis (right, up, forward): any up, and the directions
    // along up and the zero vector for the world up as well.
    static Quaternion LookRotationFromBasis(Vector3 forward, Vector3 up);
};

inline Quaternion Quaternion::LookRotation(Vector3 f, Vector3 up) {
    if (!(up == Vector3::Up())) return LookRotationFromBasis(f, up);
    // With the world up: a yaw about Y followed by a pitch about X, each from its half-angle
    // tangent,
    //   yaw:   tan(psi / 2) = fx / (h + fz) = (h - fz) / fx,   h = |(fx, fz)|
    //   pitch: tan(theta / 2) = -fy / (n + h),                n = |f|
    // taking for the yaw the form without cancellation: square roots and one division, no
    // normalisation of f first, and every length the test below lets through gives the same
    // rotation. The rotation is the one the basis gives, with the sign that makes w >= 0.
    const float h2 = f.x * f.x + f.z * f.z;
    const float n2 = h2 + f.y * f.y;
    // The basis decides along the up axis, where the yaw is undefined, for NaN, below the zero
    // length, and beyond 1e9 (metres, say), where the product under the last root would
    // overflow a float.
    if (!(h2 > 1e-12f * n2) || !(n2 > kNormalizeEpsilon * kNormalizeEpsilon) || !(n2 < 1e18f))
        return LookRotationFromBasis(f, up);
    const float h = std::sqrt(h2);
    const float n = std::sqrt(n2);
    float a, b;  // cos and sin of the half yaw, up to one common factor
    if (f.z >= 0.0f) {
        a = h + f.z;
        b = f.x;
    } else {
        a = std::fabs(f.x);
        b = f.x < 0.0f ? f.z - h : h - f.z;
    }
    const float p = n + h;  // cos of the half pitch, up to a factor; -fy the sin
    const float k = 1.0f / std::sqrt((a * a + b * b) * (p * p + f.y * f.y));
    return {-a * f.y * k, b * p * k, b * f.y * k, a * p * k};
}

// Linear RGBA, each channel 0..1 by convention (not enforced).
struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }
    static Color Lerp(Color a, Color b, float t);
    constexpr bool operator==(const Color&) const = default;
};

// 8-bit RGBA pixel. Default is transparent black, the cleared pixel.
struct Color32 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;

    constexpr Color32() = default;
    constexpr Color32(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_)
        : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color32&) const = default;
};
// Pixel arrays are copied as bytes (memcpy) and fresh zeroed memory already holds transparent
// black, so Color32 must stay four plain bytes; its member defaults only make a default-made
// colour transparent black.
static_assert(std::is_trivially_copyable_v<Color32> && std::is_standard_layout_v<Color32> &&
              sizeof(Color32) == 4);

// Axis-aligned rectangle: x, y of its lower corner, then width and height.
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr float xMin() const { return x; }
    constexpr float yMin() const { return y; }
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    constexpr Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    constexpr bool operator==(const Rect&) const = default;
};

}  // namespace platform
