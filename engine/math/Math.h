#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <limits>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat3 = glm::mat3;
using Mat4 = glm::mat4;

// Conventions: x right, y up, z forward; angles in degrees; Euler angles apply about z, then x,
// then y.
namespace math {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;
// The engine's smallest positive float, used by exact-but-for-rounding comparisons.
inline constexpr float kEpsilon = std::numeric_limits<float>::denorm_min();

inline constexpr Vec3 kZero{0.0f, 0.0f, 0.0f};
inline constexpr Vec3 kOne{1.0f, 1.0f, 1.0f};
inline constexpr Vec3 kUp{0.0f, 1.0f, 0.0f};
inline constexpr Vec3 kRight{1.0f, 0.0f, 0.0f};
inline constexpr Vec3 kForward{0.0f, 0.0f, 1.0f};

inline Quat Identity() {
    return Quat(1.0f, 0.0f, 0.0f, 0.0f);
}

// Rotation by `degrees` about `axis` (need not be unit length; a zero axis gives identity).
Quat AngleAxis(float degrees, const Vec3& axis);
// Rotation from Euler angles in degrees: about z, then about x, then about y.
Quat FromEuler(const Vec3& degrees);
// Euler angles in degrees, each in [0, 360), that FromEuler turns back into `rotation`.
Vec3 ToEuler(const Quat& rotation);
// Rotation whose forward axis is `forward` and whose up axis is as close to `up` as possible.
// A zero `forward` gives identity.
Quat LookRotation(const Vec3& forward, const Vec3& up = kUp);

// Unsigned angle in degrees between two vectors (0 when either is zero).
float Angle(const Vec3& from, const Vec3& to);
// Angle from `from` to `to`, negative when the turn about `axis` is clockwise seen from its tip.
float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis);

float Repeat(float t, float length);
// Shortest signed difference between two angles in degrees, in (-180, 180].
float DeltaAngle(float current, float target);
inline float Clamp01(float value) {
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
inline float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}

// Vectors closer than 1e-5 count as equal, the engine's tolerance for vector comparison.
bool Approximately(const Vec3& a, const Vec3& b);
Vec3 NormalizedOrZero(const Vec3& v);

}  // namespace math
}  // namespace engine
