/*
 * Starts and stops a particle system from a per-frame list of emit flags. Init ties the owner to
 * the system and stops it, FrameUpdate then passes each frame to the track's Update, and Start
 * clears the state between actions. SquirtBursted is the shared memory of these steps: it is set
 * when a visible run has started the system and cleared by a hidden frame or a restart, so one run
 * does not trigger play twice.
 */
#include "model_runtime/CVornEffectManagerParticle.h"

#include "core/Logger.h"
#include "units/ClientCharacterManager.h"

namespace XVornEffectManager {

namespace {
constexpr int32_t kTimelineFps = 30;
}

bool CVornEffectParticleActivite::SetObjectMain(SceneObject* obj) {
    ParticleSystem* ps = obj ? obj->get<ParticleSystem>() : nullptr;
    if (!ps) return false;
    _particle = ps;
    _xulie = obj->name().find("part.20_xulie") != std::string::npos;
    return true;
}

void CVornEffectParticleActivite::Start(bool changeani, int32_t key) {
    // An action that begins on an emitting frame leaves both the system and SquirtBursted alone,
    // so a burst already fired in this run is not repeated.
    if (changeani && key >= 0 && static_cast<size_t>(key) < bVisible.size() &&
        bVisible[static_cast<size_t>(key)])
        return;
    SquirtBursted = false;
    if (ParticleSystem* ps = _particle.get()) ps->stop();
}

void CVornEffectParticleActivite::OnEnable() {
    ParticleSystem* ps = _particle.get();
    if (!ps || CurKey < 0 || static_cast<size_t>(CurKey) >= bVisible.size()) return;
    if (bVisible[static_cast<size_t>(CurKey)] && !ps->isPlaying()) {
        ps->play();
        // Marks the run as started, so the next Update does not fire the same burst again.
        SquirtBursted = true;
    }
}

int32_t CVornEffectParticleActivite::GetRenderLayer() const {
    if (SceneObject* root = rootObj.get()) return root->layer();
    return ClientCharacterManager::GetRenderLayer();
}

int32_t CVornEffectParticleActivite::LoneFrameCount() const {
    // Integer division drops the remainder: a rate of 100 gives 3 particles, and a rate of 20
    // gives 1 where the division would give 0.
    return EmissionRate < kTimelineFps ? 1 : EmissionRate / kTimelineFps;
}

bool CVornEffectParticleActivite::Update(int32_t key, int32_t, bool _visiable) {
    CurKey = key;
    if (!_visiable) return true;
    ParticleSystem* ps = _particle.get();
    if (key == 0) {
        if (bVisible.empty()) {
            Logger::LogError("CVornEffectParticleActivite: no emit keys for frame 0");
            return true;
        }
        // Frame 0 is settled here when it emits: a continuous system is played whenever it is not
        // playing, a burst once until the flag is cleared. A hidden frame 0 falls through to the
        // stop below.
        if (bVisible[0]) {
            if (!ps) return true;
            if (!Squirt) {
                if (!ps->isPlaying()) ps->play();
            } else if (!SquirtBursted) {
                if (!ps->isPlaying()) ps->play();
                SquirtBursted = true;
            }
            return true;
        }
    }
    // A key outside the list leaves the system as it is, playing or stopped.
    if (bVisible.empty() || key < 0 || static_cast<size_t>(key) >= bVisible.size()) return true;
    const size_t k = static_cast<size_t>(key);
    const size_t last = bVisible.size() - 1;
    if (!bVisible[k]) {
        if (ps && ps->isPlaying()) ps->stop();
        SquirtBursted = false;
        return true;
    }
    if (!ps || !ps->isStopped()) return true;
    if (Squirt) {
        if (!SquirtBursted) {
            ps->play();
            SquirtBursted = true;
        }
        return true;
    }
    // Both neighbours exist here, so they can be read. With flags 0,1,1,0,1,0, a continuous rate
    // of 90 and a system that is stopped when its run begins, key 1 plays, key 2 adds nothing, key
    // 3 clears the flag and key 4, being alone, emits 3 particles.
    if (k > 0 && k < last) {
        if (bVisible[k - 1] || bVisible[k + 1]) {
            if (!SquirtBursted) {
                ps->play();
                SquirtBursted = true;
            }
        } else {
            ps->emit(LoneFrameCount());
        }
        return true;
    }
    // Reached by the last key, which has no following neighbour to test; it is played even when it
    // stands alone.
    if (!SquirtBursted) {
        ps->play();
        SquirtBursted = true;
    }
    return true;
}

void CVornEffectParticleActivite::EffectStop() {
    bActive = false;
    if (ParticleSystem* ps = _particle.get()) ps->stop();
}

void CVornEffectParticleActivite::EffectConinue() {
    bActive = true;
    if (ParticleSystem* ps = _particle.get()) ps->play();
}

}  // namespace XVornEffectManager

void CVornEffectManagerParticle::Init() {
    // A system that is already set is kept, and its start delay is not touched again.
    if (!_particle.get()) {
        ParticleSystem* ps = sceneObject() ? sceneObject()->get<ParticleSystem>() : nullptr;
        if (!ps) return;
        ps->main().startDelay = ParticleCurve(0.0f);
        _particle = ps;
    }
    // The importer fills the track after adding the owner: the template's owner stays incomplete,
    // its copies complete when they are created.
    if (!_activite) return;
    _activite->_particle = _particle;
    _activite->Start(false, -1);
    _complate = true;
}

void CVornEffectManagerParticle::FrameUpdate(int32_t key, const std::string& aniName) {
    if (!_complate || !_activite) return;
    _activite->Update(key, 0, true);
    lastAniName = aniName;
}

void CVornEffectManagerParticle::SetRootObj(SceneObject* obj) {
    rootObj = obj;
    if (_activite) _activite->rootObj = obj;
}

void CVornEffectManagerParticle::onEnabled() {
    if (_complate && _activite) _activite->OnEnable();
}

void CVornEffectManagerParticle::remapReferences(const CloneMap& map) {
    // Without this step a copy would switch the particle system of the object it was copied from.
    _particle = map.remap(_particle);
    rootObj = map.remap(rootObj);
    if (_activite) {
        _activite->_particle = map.remap(_activite->_particle);
        _activite->rootObj = map.remap(_activite->rootObj);
    }
}
