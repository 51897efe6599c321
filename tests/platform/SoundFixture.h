#pragma once
// What the sound manager tests share: a sound bank in the audio system, a script that records
// every sound report (callback 37), and frames that let the audio system's callback thread finish.
#include <string>
#include <vector>

#include "core/CSharpCallLuaUtil.h"
#include "kits/audio/AudioSystem.h"
#include "lua/LuaEnv.h"
#include "platform/SoundManager.h"

namespace platformtest {

inline SoundBankData TestBank() {
    SoundBankData b;
    b.events = {{"event:/music/login", 0, {}},     {"event:/music/battle", 0, {}},
                {"event:/ui/click", 300, {}},      {"event:/vo/hello", 1200, {}},
                {"event:/amb/wind", 4000, {}},     {"event:/hit/sword", 500, {{"force", 0, 10, 1}}},
                {"event:/bc/first_blood", 900, {}}};
    b.buses = {"bus:/sfx"};
    b.vcas = {"vca:/music"};
    return b;
}

struct SoundScript {
    LuaEnv env;
    SoundScript() {
        env.DoString(R"(
            soundReports = {}
            function SoundManager_OnSoundEventCallback(id, kind) soundReports[#soundReports + 1] = id .. ':' .. kind end)",
                     "sound_callbacks.lua");
        CSharpCallLuaUtil::Init(env);
    }
    ~SoundScript() { CSharpCallLuaUtil::ClearFuncation(); }
    // The reports the scripts got, oldest first; forgets them.
    std::vector<std::string> Reports() {
        std::vector<std::string> out;
        int n = env.DoStringResult<int>("return #soundReports");
        for (int i = 1; i <= n; ++i)
            out.push_back(env.DoStringResult<std::string>("return soundReports[" + std::to_string(i) + "]"));
        env.DoString("soundReports = {}");
        return out;
    }
};

inline AudioSystem& Audio() {
    return AudioSystem::instance();
}
inline Saroq::SoundManager& Sound() {
    return *Saroq::SoundManager::Instance();
}
inline void SoundFrame(float dt = 0.02f) {
    Audio().waitCallbacks();
    Sound().OnUpdate(dt);
    Audio().waitCallbacks();
}
inline AudioPlayback StateOf(AudioHandle h) {
    AudioPlayback s = AudioPlayback::Created;
    Audio().getPlaybackState(h, s);
    return s;
}
inline void DestroySound() {
    if (Saroq::SoundManager::HasInstance()) Saroq::SoundManager::Instance()->Destroy();
}

}  // namespace platformtest
