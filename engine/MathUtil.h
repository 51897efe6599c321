// Scalar helpers with exact, documented rules. Every float-to-integer conversion in the code base goes
// through these: a plain cast of an out-of-range float is undefined behaviour in C++.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

struct MathUtil {
    static constexpr float kPi = 3.14159265358979f;
    static constexpr float kDeg2Rad = kPi / 180.0f;
    static constexpr float kRad2Deg = 180.0f / kPi;
    // The smallest positive float (a denormal), which the engine calls its float epsilon.
    static constexpr float kEpsilon = std::numeric_limits<float>::denorm_min();
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // Relative comparison: |a-b| below a millionth of the larger magnitude, or below 8 epsilon near 0.
    static bool approximately(float a, float b) {
        float scale = std::fmax(std::fabs(a), std::fabs(b));
        return std::fabs(b - a) < std::fmax(1e-6f * scale, kEpsilon * 8.0f);
    }

    static float clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
    static int clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
    static float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
    static float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
    static float lerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    // Where v sits between a and b, clamped to [0, 1]; 0 when a == b.
    static float inverseLerp(float a, float b, float v) { return a != b ? clamp01((v - a) / (b - a)) : 0.0f; }
    // Moves current toward target by at most maxDelta, never overshooting.
    static float moveTowards(float current, float target, float maxDelta) {
        if (std::fabs(target - current) <= maxDelta) return target;
        return current + (target > current ? maxDelta : -maxDelta);
    }
    // Shortest signed difference between two angles in degrees, in (-180, 180].
    static float deltaAngle(float current, float target) {
        float d = repeat(target - current, 360.0f);
        if (d > 180.0f) d -= 360.0f;
        return d;
    }
    // t wrapped into [0, length).
    static float repeat(float t, float length) {
        return clamp(t - std::floor(t / length) * length, 0.0f, length);
    }
    // t bounced between 0 and length.
    static float pingPong(float t, float length) {
        t = repeat(t, length * 2.0f);
        return length - std::fabs(t - length);
    }
    static float sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }

    // Round half to even ("banker's rounding"): 0.5 -> 0, 1.5 -> 2, 2.5 -> 2, -0.5 -> -0.
    static float roundHalfEven(float v) { return std::nearbyint(v); }
    static double roundHalfEven(double v) { return std::nearbyint(v); }
    // Truncation toward zero, as a float.
    static float truncate(float v) { return std::trunc(v); }

    // Truncation toward zero to 32 bits, saturating at the limits; NaN gives 0.
    static int32_t toInt32(float v) {
        if (std::isnan(v)) return 0;
        if (v >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
        if (v <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
        return static_cast<int32_t>(v);
    }
    static int32_t toInt32(double v) {
        if (std::isnan(v)) return 0;
        if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
        if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
        return static_cast<int32_t>(v);
    }
    static int64_t toInt64(double v) {
        if (std::isnan(v)) return 0;
        if (v >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
        if (v <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
        return static_cast<int64_t>(v);
    }
    // The low 16 bits of the (saturating) 32-bit truncation, as a signed 16-bit value.
    static int16_t toInt16(float v) {
        uint32_t bits = static_cast<uint32_t>(toInt32(v));
        return static_cast<int16_t>(static_cast<uint16_t>(bits & 0xFFFFu));
    }
    static uint16_t toUInt16Low(float v) { return static_cast<uint16_t>(static_cast<uint32_t>(toInt32(v))); }
    // Truncation to unsigned 32 bits, saturating: negatives and NaN give 0, too large gives the max.
    static uint32_t toUInt32(float v) {
        if (!(v > 0.0f)) return 0;  // also NaN
        if (v >= 4294967296.0f) return std::numeric_limits<uint32_t>::max();
        return static_cast<uint32_t>(v);
    }
    static uint32_t toUInt32(double v) {
        if (!(v > 0.0)) return 0;
        if (v >= 4294967295.0) return std::numeric_limits<uint32_t>::max();
        return static_cast<uint32_t>(v);
    }
    // Rounds half to even, then converts with the saturating rule.
    static int32_t roundToInt(float v) { return toInt32(roundHalfEven(v)); }
    static int32_t floorToInt(float v) { return toInt32(std::floor(v)); }
    static int32_t ceilToInt(float v) { return toInt32(std::ceil(v)); }
};
