#include "engine/math/Math.h"

#include <algorithm>

namespace engine::math {
namespace {

float NormalizeDegrees(float degrees) {
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0.0f) {
        wrapped += 360.0f;
    }
    // fmod of a tiny negative value can round up to exactly 360.
    return wrapped >= 360.0f ? 0.0f : wrapped;
}

}  // namespace

Quat AngleAxis(float degrees, const Vec3& axis) {
    float length = glm::length(axis);
    if (length < 1e-12f) {
        return Identity();
    }
    return glm::angleAxis(degrees * kDeg2Rad, axis / length);
}

Quat FromEuler(const Vec3& degrees) {
    Quat qx = glm::angleAxis(degrees.x * kDeg2Rad, kRight);
    Quat qy = glm::angleAxis(degrees.y * kDeg2Rad, kUp);
    Quat qz = glm::angleAxis(degrees.z * kDeg2Rad, kForward);
    return qy * qx * qz;
}

Vec3 ToEuler(const Quat& rotation) {
    // For R = Ry * Rx * Rz: m12 = -sin(x), m02 / m22 give y, m10 / m11 give z (row, column).
    Mat3 m = glm::mat3_cast(glm::normalize(rotation));
    auto at = [&m](int row, int column) { return m[column][row]; };
    float sinX = std::clamp(-at(1, 2), -1.0f, 1.0f);
    float x = std::asin(sinX);
    float y = 0.0f;
    float z = 0.0f;
    if (std::abs(sinX) < 0.9999995f) {
        y = std::atan2(at(0, 2), at(2, 2));
        z = std::atan2(at(1, 0), at(1, 1));
    } else {
        // Gimbal lock: only y + z or y - z is defined; put it all into y.
        y = std::atan2(-at(2, 0), at(0, 0));
    }
    return {NormalizeDegrees(x * kRad2Deg), NormalizeDegrees(y * kRad2Deg),
            NormalizeDegrees(z * kRad2Deg)};
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
    float length = glm::length(forward);
    if (length < 1e-12f) {
        return Identity();
    }
    Vec3 f = forward / length;
    Vec3 r = glm::cross(up, f);
    float rLength = glm::length(r);
    if (rLength < 1e-6f) {
        // `up` is parallel to `forward`: any perpendicular right axis will do.
        r = glm::cross(std::abs(f.x) < 0.9f ? kRight : kForward, f);
        r = glm::cross(f, r);
        rLength = glm::length(r);
    }
    r /= rLength;
    Vec3 u = glm::cross(f, r);
    Mat3 basis(r, u, f);
    return glm::normalize(glm::quat_cast(basis));
}

float Angle(const Vec3& from, const Vec3& to) {
    if (glm::dot(from, from) * glm::dot(to, to) < 1e-30f) {
        return 0.0f;
    }
    // atan2 of the cross and dot products stays exact for tiny angles, where acos of the dot
    // product rounds everything under about 0.02 degrees to zero.
    return std::atan2(glm::length(glm::cross(from, to)), glm::dot(from, to)) * kRad2Deg;
}

float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis) {
    float unsignedAngle = Angle(from, to);
    float side = glm::dot(axis, glm::cross(from, to));
    return side < 0.0f ? -unsignedAngle : unsignedAngle;
}

float Repeat(float t, float length) {
    return std::clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    return delta > 180.0f ? delta - 360.0f : delta;
}

bool Approximately(const Vec3& a, const Vec3& b) {
    return glm::length(a - b) < 1e-5f;
}

Vec3 NormalizedOrZero(const Vec3& v) {
    float length = glm::length(v);
    return length > 1e-5f ? v / length : kZero;
}

}  // namespace engine::math
