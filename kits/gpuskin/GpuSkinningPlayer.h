// The GPU-skinning player: plays the clips of a baked table (GpuSkinningAnimation) by name, one at
// a time, with a cross-fade from the clip before. It advances once per frame in the frame loop's
// animation phase by the frame's scaled delta x speed, and keeps the play state a skinned renderer
// would read (clip, normalized time, clip time, outgoing clip and fade weight).
//
// Headless: it renders and skins nothing and writes no transform; the play state is its output.
// See docs/gpu-skinning.md for the timing rules.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "kits/gpuskin/GpuSkinningAnimation.h"

class GpuSkinningPlayer : public Behaviour {
    ENGINE_COMPONENT(GpuSkinningPlayer)
public:
    GpuSkinningPlayer() = default;
    GpuSkinningPlayer(const GpuSkinningPlayer& o) = default;
    ~GpuSkinningPlayer() override;
    // Copies share the table and take the play state as it stands.
    std::unique_ptr<Component> clone() const override;

    // The baked table. Setting one stops what plays; a prepared player stays prepared unless the
    // new table is null.
    GpuSkinningAnimation* animation() const { return animation_.get(); }
    void setAnimation(GpuSkinningAnimation* table);
    // A table the player keeps alive itself (one its template made): copies share it, and it goes
    // with the last of them. Otherwise as setAnimation.
    void setOwnedAnimation(std::shared_ptr<GpuSkinningAnimation> table);

    // Prepares the player; until then play and cross-fade are refused. Without a table: an error,
    // false, and the player stays unprepared. Calling it again changes nothing.
    bool init();
    bool initialised() const { return initialised_; }

    // The table's clips in order (none without a table), whether a clip exists, and its length in
    // seconds (0 for a clip the table lacks). Usable before init.
    const std::vector<GpuSkinningClip>& clips() const;
    bool hasAction(std::string_view clip) const;
    float animationLength(std::string_view clip) const;

    // Playing: from a play until a once clip reaches its end. Nothing plays before the first play.
    bool isPlaying() const { return playing_; }
    // The clip last played ("" before any); it stays after a once clip has ended.
    const std::string& playingClipName() const { return current_.clip.name; }
    // Time / length of the clip last played, not wrapped: it grows past 1 for loop, ping-pong and
    // clamp-forever; a once clip that ended stays at 1 (0 when it ran backward). A zero-length
    // clip answers 0 until it has moved or ended, then 1.
    float normalizedTime() const { return current_.normalizedTime(); }
    // The position in the clip the skinned mesh shows, in [0, length], after the wrap mode.
    float clipTime() const { return current_.clipTime(); }
    // The mode the clip last played runs in (Default resolved).
    WrapMode wrapMode() const { return current_.wrap; }

    // Factor on the frame's delta, for the playing and the outgoing clip; negative plays backward.
    // A speed that is not finite is refused with an error and the speed kept.
    float speed() const { return speed_; }
    void setSpeed(float s);

    // Plays clip at once from beginTime (a normalized time: 0 is its start), in wrap (Default:
    // the clip's mode) at speed (refused as setSpeed refuses it). A fade in progress is dropped.
    // False, with a warning, for a clip the table lacks; false, with an error, before init. A
    // beginTime that is not finite starts at 0 with an error.
    bool play(std::string_view clip, WrapMode wrap = WrapMode::Default, float speed = 1.0f,
              float beginTime = 0.0f);
    // As play, but the clip shown so far fades out over fadeLength seconds of scaled time while
    // clip fades in; the outgoing clip keeps advancing. With nothing played yet, or a fadeLength
    // of 0 or less or not finite, it plays at once. A cross-fade during a fade drops the older
    // outgoing clip: the clip that was fading in becomes the outgoing one, at its time.
    bool crossFade(std::string_view clip, float fadeLength, WrapMode wrap = WrapMode::Default,
                   float speed = 1.0f, float beginTime = 0.0f);

    // The fade: whether one runs, the outgoing clip ("" when none) with its times, the fade's
    // length and the weight of the incoming clip (0 at the fade's start, 1 at its end and when no
    // fade runs). The outgoing clip's weight is 1 - fadeWeight().
    bool isFading() const { return fading_; }
    const std::string& fadingFromClipName() const { return outgoing_.clip.name; }
    float fadingFromNormalizedTime() const { return outgoing_.normalizedTime(); }
    float fadingFromClipTime() const { return outgoing_.clipTime(); }
    float fadeLength() const { return fading_ ? fadeLength_ : 0.0f; }
    float fadeWeight() const;

    // Advances by delta seconds: what the animation phase does each frame with the frame's scaled
    // delta. Public for drivers that run a player by hand.
    void advance(float delta);

    void onEnabled() override;
    void onDisabled() override;

private:
    // One clip on the player: its baked timing (copied, so a table change cannot pull it away
    // mid-play), the mode it runs in and its unwrapped time.
    struct Slot {
        GpuSkinningClip clip;
        WrapMode wrap = WrapMode::Once;
        double time = 0.0;
        bool ended = false;  // a once clip that reached its end
        float normalizedTime() const;
        float clipTime() const;
    };
    bool start(std::string_view clip, WrapMode wrap, float speed, float beginTime, float fadeLength);

    WeakRef<GpuSkinningAnimation> animation_;
    std::shared_ptr<GpuSkinningAnimation> ownedAnimation_;
    bool initialised_ = false;
    bool played_ = false;  // a clip was played since the table was set
    bool playing_ = false;
    bool fading_ = false;
    float speed_ = 1.0f;
    float fadeLength_ = 0.0f;
    float fadeElapsed_ = 0.0f;
    Slot current_;
    Slot outgoing_;
};
