/*
 * Decides whether a requested voice line is spoken and starts its sound. A request passes the
 * unit's gap, the line's own cool-down, a random chance and the check of the sound still playing,
 * in that order. Only a line that gets through all of them renews the play times.
 */
#include "platform/HeroVoice.h"

#include <algorithm>
#include <cmath>

#include "core/TimeManager.h"
#include "engine/Random.h"
#include "platform/SoundManager.h"
#include "units/ClientCharacter.h"
#include "units/ClientCharacterManager.h"

namespace {
constexpr uint32_t kGapMs = 6000;          // between two lines of one unit, unless urgent
constexpr uint32_t kCutLevel = 100;        // an urgent line up to this level cuts the one playing
constexpr float kOtherUnitsVolume = 0.6f;  // lines of units other than the main role
}  // namespace

uint32_t HeroVoice::GetGameFrameTime() {
    const double t = TimeManager::Instance()->m_fAccTime;
    // The negated test also turns NaN into 0. The cap below keeps the value under 2^64, where the
    // conversion would be undefined.
    if (!(t > 0)) return 0;
    return static_cast<uint32_t>(static_cast<uint64_t>(std::fmin(t, 1.8e19)));
}

void HeroVoice::Clear() {
    m_uLastPlayTime = 0;
    m_nPlayingLevel = 0;
    m_pPlayingIns = 0;
    m_mapVoice.clear();
}

void HeroVoice::PlayVoice(const std::string& strEvent, uint32_t uSrcID, bool bImme, uint32_t uLevel,
                          uint32_t uCD, float fPmin, float fPmax, float fK) {
    if (strEvent.empty()) return;
    int32_t id = m_pPlayingIns;
    const uint32_t now = GetGameFrameTime();
    // Unsigned subtraction stays right when the clock wraps: last 4294966000 and now 1000 give
    // 2296, still inside the gap.
    if (now - m_uLastPlayTime < kGapMs && !bImme) return;

    uint32_t t = 0;
    auto it = m_mapVoice.find(strEvent);
    if (it != m_mapVoice.end()) {
        t = it->second.uLastPlayTime;
        if (now < t + uCD) return;
    } else {
        // A new line counts as allowed now, even when a later step drops it.
        it = m_mapVoice.emplace(strEvent, SingleVoice{now}).first;
    }

    const int r = Random::range(0, 100);
    const uint32_t s = (now - uCD - t) / 1000;  // wraps for a new line inside its first cool-down
    // With now 100000, uCD 10000, t 80000, fK 0.05 and fPmin 20, s is 10 and p is 70, so the line
    // is spoken if r is below 70.
    const float p = static_cast<float>(s) * fK * 100.0f + fPmin;
    if (!(std::min(fPmax, p) > static_cast<float>(r))) return;

    Saroq::SoundManager* sound = Saroq::SoundManager::Instance();
    if (m_pPlayingIns != 0) {
        m_nPlayingLevel = kCutLevel;
        if (!sound->IsValid(id)) {
            id = 0;
            m_pPlayingIns = 0;
        }
        if (uLevel <= kCutLevel && bImme) {
            sound->TriggerEvent(id);
            m_pPlayingIns = 0;
        } else if (m_pPlayingIns != 0) {
            // A sound still playing yields only to an urgent line within the cut level.
            return;
        }
    }

    m_nPlayingLevel = uLevel;
    it->second.uLastPlayTime = now;
    m_uLastPlayTime = GetGameFrameTime();

    ClientCharacterManager* units = ClientCharacterManager::Instance();
    if (strEvent.find("death") != std::string::npos) {
        ClientCharacter* unit = units->GetClientCharacter(uSrcID);
        if (unit != nullptr && !unit->IsErrorPlayer()) {
            m_pPlayingIns = sound->Play3DEvent(strEvent, unit->GetPosition(), true);
            return;
        }
    }
    m_pPlayingIns = sound->Play3DEventBindPlayer(strEvent, uSrcID);
    const ClientRole* role = units->PeekMainRole();
    if (role == nullptr || role->ID() != uSrcID) sound->SetSoundVolume(m_pPlayingIns, kOtherUnitsVolume);
}
