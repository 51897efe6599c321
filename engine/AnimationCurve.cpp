/*
 * Holds keyframes as a time array, which curves may share, and a block of floats for values and
 * tangents that is read through a start pointer, offsets and strides. Setting keys repairs their
 * order and writes a compact private block; adopting a block later repoints the same fields at
 * interleaved storage without changing what the curve returns. Evaluation wraps the time into the
 * key range, locates the segment and blends its two keys. Locating depends on strictly increasing
 * times.
 */
#include "engine/AnimationCurve.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "engine/EngineLog.h"
#include "engine/MathUtil.h"

namespace {
// One shared empty array, so that a curve built from no keys has a time array to point to without
// allocating one.
const std::shared_ptr<const AnimationCurve::TimeArray>& emptyTimes() {
    static const std::shared_ptr<const AnimationCurve::TimeArray> e =
        std::make_shared<const AnimationCurve::TimeArray>();
    return e;
}
}  // namespace

AnimationCurve::AnimationCurve(std::span<const Keyframe> keys) {
    setKeys(keys);
}

void AnimationCurve::setKeys(std::span<const Keyframe> input) {
    repairs_ = 0;
    // The usual input (finite times, strictly increasing) needs no repair: stored as given.
    bool clean = true;
    // The strict comparison sends equal times to the repair path as well. Only times are checked:
    // non-finite values and tangents are stored as given.
    for (size_t i = 0; i < input.size() && clean; ++i)
        clean = std::isfinite(input[i].time) && (i == 0 || input[i - 1].time < input[i].time);
    if (clean) {
        store(input);
        return;
    }
    std::vector<Keyframe> keys;
    keys.reserve(input.size());
    size_t dropped = 0;
    // Non-finite times go before sorting, since NaN has no consistent order and would break the
    // sort's requirements.
    for (const Keyframe& k : input) {
        if (std::isfinite(k.time))
            keys.push_back(k);
        else
            ++dropped;
    }
    auto earlier = [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; };
    const bool sorted = std::is_sorted(keys.begin(), keys.end(), earlier);
    if (!sorted) std::stable_sort(keys.begin(), keys.end(), earlier);
    // Of keys sharing a time the last given wins: stable sorting left it last in its run.
    size_t duplicates = 0;
    std::vector<Keyframe> unique;
    unique.reserve(keys.size());
    // Keys given at times 2, 1, 2 become 1, 2, with the second of the two keys at time 2 kept;
    // both the sorted and the duplicates flag are then set.
    for (const Keyframe& k : keys) {
        if (!unique.empty() && unique.back().time == k.time) {
            unique.back() = k;
            ++duplicates;
        } else {
            unique.push_back(k);
        }
    }
    std::string repair;
    if (dropped) {
        repairs_ |= kNonFiniteDropped;
        repair += std::to_string(dropped) + " key(s) with a non-finite time dropped; ";
    }
    if (!sorted) {
        repairs_ |= kSorted;
        repair += "keys sorted by time; ";
    }
    if (duplicates) {
        repairs_ |= kDuplicatesReplaced;
        repair += std::to_string(duplicates) + " key(s) replaced by a later key at the same time; ";
    }
    if (!repair.empty()) {
        // Cuts the separator that each part ends with.
        repair.resize(repair.size() - 2);
        EngineLog::warning("AnimationCurve: " + repair);
    }
    store(unique);
}

// Expects finite, strictly increasing times. Picks the smallest layout that can give the tangents
// back exactly.
void AnimationCurve::store(std::span<const Keyframe> unique) {
    const size_t n = unique.size();
    auto times = std::make_shared<TimeArray>();
    times->reserve(n);
    bool allZero = true, allSame = true;
    for (const Keyframe& k : unique) {
        times->push_back(k.time);
        // Bitwise, so -0 tangents read back as given.
        if (std::bit_cast<uint32_t>(k.inTangent) != 0 || std::bit_cast<uint32_t>(k.outTangent) != 0)
            allZero = false;
        if (std::bit_cast<uint32_t>(k.inTangent) != std::bit_cast<uint32_t>(k.outTangent)) allSame = false;
    }
    tangentLayout_ = allZero ? Tangents::Zero : (allSame ? Tangents::Same : Tangents::Separate);
    // Four keys take 4 floats with zero tangents, 8 when in and out are equal on each key, and 12
    // otherwise.
    const size_t tangents = allZero ? 0 : (allSame ? n : 2 * n);
    auto data = std::make_shared<KeyBlock>();
    data->reserve(n + tangents);
    for (const Keyframe& k : unique) data->push_back(k.value);
    for (const Keyframe& k : unique) {
        if (tangentLayout_ == Tangents::Zero) break;
        data->push_back(k.inTangent);
        if (tangentLayout_ == Tangents::Separate) data->push_back(k.outTangent);
    }
    values_ = data->data();
    // Tangents follow all the values. With two keys and separate tangents the block is v0, v1,
    // in0, out0, in1, out1, so the out tangent of key 1 is at 2 + 1 * 2 + 1 = 5.
    tangentFirst_ = static_cast<uint32_t>(n);
    valueStride_ = 1;
    tangentStride_ = tangentLayout_ == Tangents::Separate ? 2 : 1;
    outOffset_ = tangentLayout_ == Tangents::Separate ? 1 : 0;
    block_ = std::move(data);
    count_ = static_cast<uint32_t>(n);
    times_ = unique.empty() ? emptyTimes() : std::shared_ptr<const TimeArray>(std::move(times));
}

// The times are taken unchecked and must already be finite and strictly increasing. Missing values
// read as 0 and surplus ones are ignored: three times with two values give a last key of 0.
AnimationCurve AnimationCurve::sampled(std::shared_ptr<const TimeArray> times,
                                       std::span<const float> values) {
    AnimationCurve c;
    const size_t n = times ? times->size() : 0;
    if (n == 0) {
        c.times_ = emptyTimes();
        return c;
    }
    auto data = std::make_shared<KeyBlock>(n, 0.0f);
    std::copy_n(values.begin(), std::min(n, values.size()), data->begin());
    c.tangentLayout_ = Tangents::Zero;
    c.values_ = data->data();
    c.tangentFirst_ = static_cast<uint32_t>(n);
    c.block_ = std::move(data);
    c.count_ = static_cast<uint32_t>(n);
    c.times_ = std::move(times);
    return c;
}

AnimationCurve AnimationCurve::linear(float t0, float v0, float t1, float v1) {
    // Equal times would divide by zero below; the end value wins, as it would among duplicate
    // keys.
    if (t0 == t1) return AnimationCurve({Keyframe{t0, v1, 0, 0}});
    const float slope = (v1 - v0) / (t1 - t0);
    return AnimationCurve({Keyframe{t0, v0, slope, slope}, Keyframe{t1, v1, slope, slope}});
}

AnimationCurve AnimationCurve::constant(float t0, float t1, float value) {
    if (t0 == t1) return AnimationCurve({Keyframe{t0, value, 0, 0}});
    return AnimationCurve({Keyframe{t0, value, 0, 0}, Keyframe{t1, value, 0, 0}});
}

Keyframe AnimationCurve::key(size_t i) const {
    if (i >= count_) return {};
    // Zero tangents are not stored, so they must not be read: in a block shared with other curves,
    // the floats in their place are another curve's values.
    if (tangentLayout_ == Tangents::Zero) return {(*times_)[i], value(i), 0.0f, 0.0f};
    return {(*times_)[i], value(i), inTangent(i), outTangent(i)};
}

std::vector<Keyframe> AnimationCurve::keys() const {
    std::vector<Keyframe> out;
    out.reserve(count_);
    for (size_t i = 0; i < count_; ++i) out.push_back(key(i));
    return out;
}

// With keys from 1 to 3, time 3.5 becomes 1.5 when looping and 2.5 when running back and forth.
float AnimationCurve::mapTime(float t) const {
    const float start = startTime(), end = endTime(), span = end - start;
    if (t >= start && t <= end) return t;
    // NaN fails both range comparisons above and has to be caught before a wrap mode is chosen.
    if (std::isnan(t)) return start;
    const CurveWrap w = t < start ? pre_ : post_;
    // A range without length or an infinite time cannot be wrapped, so both clamp whatever the
    // mode.
    if (span <= 0.0f || w == CurveWrap::Clamp || !std::isfinite(t)) return t < start ? start : end;
    if (w == CurveWrap::Loop) return start + MathUtil::repeat(t - start, span);
    return start + MathUtil::pingPong(t - start, span);
}

// Needs only the times, which lets a clip locate once for a whole group of curves.
AnimationCurve::Segment AnimationCurve::locate(const TimeArray& times, float t) {
    Segment s;
    const size_t n = times.size();
    if (n < 2 || !(t > times[0])) return s;  // before the start (or NaN): key 0
    if (t >= times[n - 1]) {
        s.index = static_cast<uint32_t>(n - 1);
        return s;
    }
    // First key after t; the segment starts one before it.
    const size_t hi = static_cast<size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin());
    // The checks above keep hi between 1 and n - 1. For times 0, 1, 3 and t = 2, hi is 2, the
    // segment starts at key 1 and dt is 2.
    s.index = static_cast<uint32_t>(hi - 1);
    s.dt = times[hi] - times[hi - 1];
    // Cubic Hermite weights. The weight of the first value is 1 - h01 and needs no field. Tangents
    // are slopes per unit of time, so their weights carry dt: halfway through a segment of length
    // 2 they are 0.25 and -0.25.
    const float u = (t - times[hi - 1]) / s.dt, u2 = u * u, u3 = u2 * u;
    s.h01 = 3.0f * u2 - 2.0f * u3;
    s.h10dt = (u3 - 2.0f * u2 + u) * s.dt;
    s.h11dt = (u3 - u2) * s.dt;
    return s;
}

float AnimationCurve::evaluate(float t) const {
    if (count_ == 0) return 0.0f;
    if (count_ == 1) return value(0);
    return evaluateAt(locate(*times_, mapTime(t)));
}

bool AnimationCurve::shareTimesWith(const AnimationCurve& other) {
    if (!other.times_ || !times_ || times_ == other.times_) return times_ == other.times_;
    const TimeArray& a = *times_;
    const TimeArray& b = *other.times_;
    // Compared bit by bit, so 0 and -0 count as different times and do not share.
    if (a.size() != b.size() || (a.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) != 0))
        return false;
    times_ = other.times_;
    return true;
}

// The block must already hold this curve's keys. For member 1 of 2 with tangents, first is 3 and
// stride 6, so key 2 has its value at float 15 and its tangents at 16 and 17. The tangent layout
// stays as it was, which keeps zero tangents from being read.
void AnimationCurve::adoptBlock(const std::shared_ptr<const KeyBlock>& block, size_t first, uint32_t stride) {
    values_ = block->data() + first;
    tangentFirst_ = 1;
    valueStride_ = tangentStride_ = stride;
    outOffset_ = 1;
    block_ = block;
}

// Divides each array by its number of owners, so a sum over all of them counts it once: ten curves
// on a 1200-byte block report 120 bytes each.
double AnimationCurve::storageBytes() const {
    double bytes = block_ ? static_cast<double>(block_->capacity() * sizeof(float)) /
                                static_cast<double>(block_.use_count())
                          : 0.0;
    if (times_ && !times_->empty())
        bytes +=
            static_cast<double>(times_->capacity() * sizeof(float)) / static_cast<double>(times_.use_count());
    return bytes;
}
