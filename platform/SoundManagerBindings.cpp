// Script binding of the sound manager: the instance and the operations the scripts may reach (the
// audio callback, the per-frame follow pass and the calls nothing outside the manager makes are
// left out). Scripts mostly play sounds through the static API; this is the object a hot-patch
// replacement receives as `self`, so a replacement can call back into the built-in operations.
#include "lua/LuaClass.h"
#include "lua/LuaEnv.h"
#include "platform/PlatformBindings.h"
#include "platform/SoundManager.h"

namespace PlatformBindings {

void BindSound(LuaEnv& env) {
    using S = Saroq::SoundManager;
    LuaClass<S>(env, "Saroq.SoundManager")
        .Static("Instance", [] { return S::Instance(); })
        .Method("LoadBank", &S::LoadBank)
        .Method("UnloadBank", &S::UnloadBank)
        .Method("UnloadAllBank", &S::UnloadAllBank)
        .Method("LoadPickBank", &S::LoadPickBank)
        .Method("UnloadPickBank", &S::UnloadPickBank)
        .Method("LoadHeroBank", &S::LoadHeroBank)
        .Method("UnloadHeroBank", &S::UnloadHeroBank)
        .Method("CheckEventInBank", &S::CheckEventInBank)
        .Method("HasEvent", &S::HasEvent)
        .Method("PlayMusicEvent", &S::PlayMusicEvent)
        .Method("StopMusicEvent", &S::StopMusicEvent)
        .Method("SetMusicEventVolume", &S::SetMusicEventVolume)
        .Method("PlayVoiceEvent", &S::PlayVoiceEvent)
        .Method("StopVoiceEvent", &S::StopVoiceEvent)
        .Method("SetVoiceEventVolume", &S::SetVoiceEventVolume)
        .Method("SetTempBankNormallizeTime", &S::SetTempBankNormallizeTime)
        .Method("StopPlayTempBank", &S::StopPlayTempBank)
        .Method("Play2DEvent", &S::Play2DEvent)
        .Method("Play2DEventWithVolume", &S::Play2DEventWithVolume)
        .Method("SetClickVolume", &S::SetClickVolume)
        .Method("PlaySoundEventAtPos", &S::PlaySoundEventAtPos)
        .Method("Play3DEventBindEffect", &S::Play3DEventBindEffect)
        .Method("Play3DEventBindPlayer", &S::Play3DEventBindPlayer)
        .Method("SetParamValue", &S::SetParamValue)
        .Method("SetSoundVolume", &S::SetSoundVolume)
        .Method("IsValid", &S::IsValid)
        .Method("StopSoundInstance", &S::StopSoundInstance)
        .Method("GetVCA", &S::GetVCA)
        .Method("SetVCAVolume", &S::SetVCAVolume)
        .Method("GetVCAVolume", &S::GetVCAVolume)
        .Method("SetBUSVolume", &S::SetBUSVolume)
        .Method("GetBUSVolume", &S::GetBUSVolume)
        .Method("PlayBroadCast", &S::PlayBroadCast)
        .Method("StopPlayingBroadCast", &S::StopPlayingBroadCast)
        .Method("CheckIfPlayingBcValid", &S::CheckIfPlayingBcValid);
}

}  // namespace PlatformBindings
