// An animation clip: curves bound by relative path and transform property, with a length, frame
// rate, wrap mode, legacy flag and events. Clips are shared assets: template copies share them.
//
// Evaluation is usable on its own, in two steps, so a mixer can blend poses before writing them:
// sample(time, pose) fills a pose buffer with one entry per animated path (a "track"), and
// ClipBinding resolves the tracks against an object once and writes a pose into its transforms.
// sampleOnto(object, time) does both at once.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/AnimationCurve.h"
#include "engine/Math.h"
#include "engine/Object.h"

class SceneObject;
class Transform;

enum class WrapMode : uint8_t {
    Default,       // a clip: plays once; a clip state: takes its clip's mode
    Once,          // plays to the end, then stops
    Loop,          // repeats
    PingPong,      // runs forth and back
    ClampForever,  // plays to the end and holds the last pose, still playing
};

// The transform value a curve drives, one component each.
enum class TransformProperty : uint8_t {
    PositionX,
    PositionY,
    PositionZ,
    RotationX,
    RotationY,
    RotationZ,
    RotationW,
    ScaleX,
    ScaleY,
    ScaleZ,
};
constexpr int kTransformPropertyCount = 10;

// The property names model clips bind their curves with ("m_LocalPosition.x" ... "m_LocalScale.z");
// answers false for any other text.
bool parseTransformProperty(std::string_view name, TransformProperty& out);
std::string_view transformPropertyName(TransformProperty p);

struct AnimationEvent {
    float time = 0.0f;
    std::string functionName;
    std::string argument;
};

// The curves of one path: indices into the clip's curve list, -1 for a component not animated.
struct ClipTrack {
    std::string path;
    std::array<int32_t, kTransformPropertyCount> curve;
    uint16_t mask = 0;  // bit p set when property p has a curve

    static constexpr uint16_t kPositionBits = 0x7, kRotationBits = 0x78, kScaleBits = 0x380;
};

// One track's sampled values. Components the clip does not animate are left as they were (see
// TrackPose::fill), so a pose can be completed from a transform's current values.
struct TrackPose {
    Vector3 position;
    Quaternion rotation;
    Vector3 scale{1, 1, 1};
    uint16_t mask = 0;

    // Completes the components missing from mask with t's local values.
    void fillMissingFrom(const Transform& t);
};

struct ClipPose {
    std::vector<TrackPose> tracks;
};

class AnimationClip : public Object {
public:
    explicit AnimationClip(std::string name = {});

    // The time of the last key over every curve (0 with no curves).
    float length() const { return length_; }
    float frameRate() const { return frameRate_; }
    // Refused with an error unless finite and above 0.
    void setFrameRate(float fps);
    WrapMode wrapMode() const { return wrapMode_; }
    void setWrapMode(WrapMode w) { wrapMode_ = w; }
    bool legacy() const { return legacy_; }
    void setLegacy(bool on) { legacy_ = on; }

    // Binds curve to property of the transform at path ("" is the animated object itself, "a/b" a
    // descendant by child names). Replaces an earlier curve of the same path and property; an
    // empty curve removes it. Curves on the same key times share one time array.
    void setCurve(std::string_view path, TransformProperty property, AnimationCurve curve);
    // By property name (see parseTransformProperty): false, with an error, for an unknown name.
    bool setCurve(std::string_view path, std::string_view propertyName, AnimationCurve curve);
    // The curve bound to path and property, or null.
    const AnimationCurve* curve(std::string_view path, TransformProperty property) const;
    void clearCurves();

    const std::vector<ClipTrack>& tracks() const { return tracks_; }
    const std::vector<AnimationCurve>& curves() const { return curves_; }
    // Index of the track of path, -1 when none.
    int trackIndex(std::string_view path) const;

    // Kept in time order (stable for equal times).
    void addEvent(AnimationEvent e);
    const std::vector<AnimationEvent>& events() const { return events_; }
    void clearEvents() { events_.clear(); }

    // Samples every track at time, clamped to [0, length] (wrapping is the caller's: a clip state
    // maps its own time first). pose is resized to the track count. The first sample after a curve
    // change builds the sampling layout (below), so sampling is main-thread work like the rest.
    void sample(float time, ClipPose& pose) const;
    // Poses object once at time: tracks whose path does not exist below it are skipped.
    void sampleOnto(SceneObject* object, float time) const;

    size_t keyCount() const;
    // Bytes held for keys (see AnimationCurve::storageBytes): a clip set's sum counts shared time
    // arrays once. The sampling copy (see below) is counted too, once it has been built.
    double keyStorageBytes() const;

private:
    void recomputeLength();
    void pack() const;

    // The sampling layout. Curves on one time array (and of one tangent kind) form a group whose
    // keys live in one block, interleaved across its curves: per key a row of every member's
    // value (and in and out tangents). Sampling a group locates its segment once and reads two
    // adjacent rows, where separate curves would read two scattered arrays each. Built on the
    // first sample after a curve change: the member curves then read their keys from the block
    // (AnimationCurve::adoptBlock), so the keys are held once.
    struct SampleGroup {
        const AnimationCurve::TimeArray* times = nullptr;  // kept alive by the member curves
        bool tangents = false;                             // rows hold value, in, out per member
        std::vector<uint32_t> slots;  // per member: byte offset of its float in the pose's tracks
        std::vector<int32_t> curves;  // per member: its curve
        const float* rows = nullptr;  // the block, kept alive by the member curves
    };
    mutable std::vector<SampleGroup> groups_;
    mutable bool packed_ = false;

    // Mutable: the first sample moves the curves' keys into the sampling blocks (same values).
    mutable std::vector<AnimationCurve> curves_;
    std::vector<ClipTrack> tracks_;
    std::vector<AnimationEvent> events_;
    float length_ = 0.0f;
    float frameRate_ = 30.0f;
    WrapMode wrapMode_ = WrapMode::Default;
    bool legacy_ = false;
};

// A clip's tracks resolved against one object: the transform of each track, null where the path
// does not exist (that track is skipped). Resolve again after the hierarchy changes.
class ClipBinding {
public:
    ClipBinding() = default;
    ClipBinding(const AnimationClip& clip, Transform* root);

    const std::vector<WeakRef<Transform>>& targets() const { return targets_; }
    // Writes pose into the bound transforms; components the clip does not animate keep their
    // values, rotations are normalised on write.
    void apply(const ClipPose& pose) const;

private:
    std::vector<WeakRef<Transform>> targets_;
};

// The transform at a clip path below root ("" is root itself), or null.
Transform* resolveClipPath(Transform* root, std::string_view path);
