#pragma once
// The sound manager. So far only the frame hub's and the start-up chain's calls: the
// once-per-instance start, the per-frame update and the teardown of a reload; banks, events and
// channels come with the platform services subsystem.
#include "core/SignleBase.h"

namespace Saroq {

class SoundManager : public SignleBase<SoundManager> {
public:
    void OnUpdate(float deltatime) override {}
    // Stops music, the temporary bank and voice and unloads the banks (with the sound
    // subsystem), then the base: unbinds the handlers and drops the instance.
    void Destroy() override { SignleBase<SoundManager>::Destroy(); }

private:
    friend class SignleBase<SoundManager>;
    SoundManager() = default;
};

}  // namespace Saroq
