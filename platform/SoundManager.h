#pragma once
// The sound manager. So far only the frame hub's and the start-up chain's calls (the
// once-per-instance start, the per-frame update and the teardown of a reload) and what the
// interface's click sounds need: the click volume and the 2D play request. Banks, events and
// channels come with the platform services subsystem.
#include <cstddef>
#include <deque>
#include <string>

#include "core/SignleBase.h"

namespace Saroq {

class SoundManager : public SignleBase<SoundManager> {
public:
    void OnUpdate(float deltatime) override {}
    // Stops music, the temporary bank and voice and unloads the banks (with the sound
    // subsystem), then the base: unbinds the handlers and drops the instance.
    void Destroy() override { SignleBase<SoundManager>::Destroy(); }

    // The interface click volume on a 0 to 100 scale (25 from construction).
    float GetClickVolume() const { return _clickVolume; }
    void SetClickVolume(float volume) { _clickVolume = volume; }

    // A fire-and-forget 2D sound at a volume. There is no audio middleware yet: the request is
    // kept (the last kPlayedKept of them, oldest first) and nothing is heard; creating, starting
    // and releasing the instance and its start/stop callbacks come with the sound subsystem.
    struct Played2D {
        std::string path;
        bool isCallBack = false;
        float volume = 1.0f;
    };
    void Play2DEventWithVolume(const std::string& _eventname, bool isCallBack, float volume);
    const std::deque<Played2D>& Played2DEvents() const { return m_played2D; }
    static constexpr size_t kPlayedKept = 256;

private:
    friend class SignleBase<SoundManager>;
    SoundManager() = default;

    float _clickVolume = 25.0f;
    std::deque<Played2D> m_played2D;
};

}  // namespace Saroq
