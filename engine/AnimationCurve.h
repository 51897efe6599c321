// A float curve of key frames (time, value, in and out tangents) evaluated as cubic Hermite.
//
// Storage is structure-of-arrays and compact, since a hero template carries hundreds of thousands
// of keys: the key times live in a shared, immutable array (curves of one clip sampled on the same
// frames share one), values are one float per key, and tangents are stored only as far as they
// carry information (none when every tangent is 0, one float per key when in == out, two otherwise).
// A clip moves the keys of its curves into shared blocks, interleaved across the curves of one time
// array, once it samples them (see adoptBlock). Every value reads back exactly as it was given.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;
};

// What a curve answers before its first key and after its last one.
enum class CurveWrap : uint8_t {
    Clamp,     // the first / last key's value
    Loop,      // the keyed span repeats
    PingPong,  // the keyed span runs forth and back
};

class AnimationCurve {
public:
    using TimeArray = std::vector<float>;

    // Where a time falls between two keys (see locate); shared by every curve of the same times.
    struct Segment {
        uint32_t index = 0;  // the key at or before the time
        float dt = 0.0f;     // time between the two keys; 0 at or beyond the ends
        // The Hermite basis at the time: value weight of the later key, and the tangent weights
        // (times dt) of the earlier key's out and the later key's in tangent.
        float h01 = 0.0f, h10dt = 0.0f, h11dt = 0.0f;
    };

    // What the constructor had to mend in the keys it was given (bits).
    enum Repair : uint8_t {
        kSorted = 1,              // keys were not in time order
        kDuplicatesReplaced = 2,  // a later key replaced an earlier one at the same time
        kNonFiniteDropped = 4,    // keys with a NaN or infinite time were left out
    };

    AnimationCurve() = default;
    // Keys in any order. Keys are sorted by time (stable); of keys sharing a time the one given
    // last is kept; keys with a non-finite time are dropped. Each such repair is reported with a
    // warning; repairs() tells which (0 when the keys needed none).
    explicit AnimationCurve(std::span<const Keyframe> keys);
    AnimationCurve(std::initializer_list<Keyframe> keys)
        : AnimationCurve(std::span<const Keyframe>(keys.begin(), keys.size())) {}

    // A straight line from (t0, v0) to (t1, v1); one key when t0 == t1.
    static AnimationCurve linear(float t0, float v0, float t1, float v1);
    static AnimationCurve constant(float t0, float t1, float value);
    // Keys at shared times with zero tangents: value i at (*times)[i]. The times must be finite
    // and strictly increasing (a keyed frame sequence); values beyond the times are ignored and
    // missing ones read 0. The same curve the constructor makes from those keys, without copying
    // the times: every curve of a clip keyed on the same frames holds one array.
    static AnimationCurve sampled(std::shared_ptr<const TimeArray> times, std::span<const float> values);

    size_t keyCount() const { return count_; }
    bool empty() const { return count_ == 0; }
    // The key at index i (zero key when out of range).
    Keyframe key(size_t i) const;
    std::vector<Keyframe> keys() const;
    // Replaces every key (same rules as the constructor); wrap modes are kept.
    void setKeys(std::span<const Keyframe> keys);
    uint8_t repairs() const { return repairs_; }

    // Time of the first and last key; 0 for an empty curve.
    float startTime() const { return empty() ? 0.0f : (*times_)[0]; }
    float endTime() const { return empty() ? 0.0f : times_->back(); }

    CurveWrap preWrap() const { return pre_; }
    CurveWrap postWrap() const { return post_; }
    void setPreWrap(CurveWrap w) { pre_ = w; }
    void setPostWrap(CurveWrap w) { post_ = w; }

    // The value at time t: 0 for an empty curve, the key's value for a single key, else the Hermite
    // segment around t after the wrap modes have mapped t into the keyed span. A segment whose
    // outgoing or incoming tangent is not finite holds the earlier key's value (a step).
    float evaluate(float t) const;

    // The segment of a time already inside (or clamped to) the keyed span. Curves whose times()
    // are the same array may evaluate one located segment: a clip locates once per time array.
    static Segment locate(const TimeArray& times, float t);
    float evaluateAt(const Segment& s) const {
        const size_t i = s.index;
        if (i >= count_) return count_ == 0 ? 0.0f : value(count_ - 1);
        const float v0 = value(i);
        if (s.dt == 0.0f || i + 1 >= count_) return v0;
        const float lerp = v0 + (value(i + 1) - v0) * s.h01;  // h00 = 1 - h01
        if (tangentLayout_ == Tangents::Zero) return lerp;
        const float m0 = outTangent(i), m1 = inTangent(i + 1);
        // A tangent that is not finite makes the segment a step.
        if (!std::isfinite(m0) || !std::isfinite(m1)) return v0;
        return lerp + s.h10dt * m0 + s.h11dt * m1;
    }

    // Whether any tangent is stored (false when every one is +0: the segments are straight lerps).
    bool hasTangents() const { return tangentLayout_ != Tangents::Zero; }

    const std::shared_ptr<const TimeArray>& times() const { return times_; }
    // Adopts other's time array when the two hold the same times (bit for bit); answers whether.
    bool shareTimesWith(const AnimationCurve& other);

    // Bytes held for the keys: values and tangents, plus the time array divided by the number of
    // curves sharing it (so a sum over curves counts each shared array once). Keys moved into a
    // shared block (see adoptBlock) count the block divided by the curves sharing it.
    double storageBytes() const;

    // A block of key data several curves read from: a clip interleaves the keys of its curves on
    // one time array so that sampling them reads adjacent memory.
    using KeyBlock = std::vector<float>;
    // Moves this curve's keys into block, where key i's value is at first + i * stride and, when
    // the curve has tangents, its in and out tangents follow it. The block must hold the same
    // keys (the caller copied them there); evaluation and read-back are unchanged.
    void adoptBlock(const std::shared_ptr<const KeyBlock>& block, size_t first, uint32_t stride);

private:
    // Stores keys already sorted by time, each time finite and given once.
    void store(std::span<const Keyframe> keys);
    enum class Tangents : uint8_t { Zero, Same, Separate };
    float value(size_t i) const { return values_[i * valueStride_]; }
    float inTangent(size_t i) const { return values_[tangentFirst_ + i * tangentStride_]; }
    float outTangent(size_t i) const { return values_[tangentFirst_ + i * tangentStride_ + outOffset_]; }
    float mapTime(float t) const;

    std::shared_ptr<const TimeArray> times_;
    // The key data, own or shared. Own: the values, then the tangents: none (Zero), one per key
    // (Same), or in and out per key. Key i's value is values_[i * valueStride_], its in tangent
    // values_[tangentFirst_ + i * tangentStride_] and its out tangent outOffset_ floats after that.
    std::shared_ptr<const KeyBlock> block_;
    const float* values_ = nullptr;
    uint32_t valueStride_ = 1, tangentFirst_ = 0, tangentStride_ = 1;
    uint32_t count_ = 0;
    uint8_t outOffset_ = 0;
    Tangents tangentLayout_ = Tangents::Zero;
    CurveWrap pre_ = CurveWrap::Clamp;
    CurveWrap post_ = CurveWrap::Clamp;
    uint8_t repairs_ = 0;
};
