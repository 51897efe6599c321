#pragma once
// The one way the game plays sound, on the audio system (kits/audio): reference-counted banks
// from the asset bundles ("GameResources/sound/" + name), the music, voice and temporary slots,
// fire-and-forget 2D sounds with an optional start/stop report to the scripts (callback 37),
// 3D sounds that follow a unit or an effect every frame, one broadcast slot, VCA and bus volumes
// and the interface click volume.
//
// A sound id is the instance handle as a signed 32-bit number (the audio system's handles stay
// below 2^31), 0 for none. Every audio call of the play, stop and volume operations is guarded:
// a failure changes nothing more and id-returning operations answer 0.
//
// Main thread only, except the audio system's callback thread, which only appends to the
// callback queue (its own lock); the queue is drained in OnUpdate. The audio system's mixer step
// runs at the end of OnUpdate, so a start reported there reaches the scripts in the next frame.
//
// Effects do not start sounds of their own (their "Sound" keys are kept for the scripts): a
// sound follows an effect only through Play3DEventBindEffect.
//
// Every operation has a script replacement slot ("Saroq.SoundManager"), the constructor
// included, except the audio system's callback: it runs on the audio thread, where no script may
// run.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <queue>
#include <string>
#include <vector>

#include "core/SignleBase.h"
#include "engine/Vector3.h"
#include "kits/audio/AudioSystem.h"
#include "lua/LuaPatch.h"

class EffectBase;

namespace Saroq {

class SoundManager : public SignleBase<SoundManager> {
public:
    enum class SoundBindType : int32_t { Bind_Player = 0, Bind_Effect = 1 };
    struct LoadedBank {
        AudioHandle _bank = 0;
        int32_t _refcount = 0;
    };
    struct WorldEvent {
        int32_t soundID = 0;
        std::string eventname;
        Vector3 pos{0, 0, 0};
        uint32_t bindid = 0;
        SoundBindType bindtype = SoundBindType::Bind_Player;
        uint32_t effectID = 0;
    };
    struct EventCallbackInfo {
        uint32_t type = 0;
        AudioHandle instance = 0;
    };
    // The sound folder of the bundles; bank names from scripts stay below it.
    static constexpr const char* kSoundFolder = "GameResources/sound/";

    void OnStartUp() override;
    void OnUpdate(float deltatime) override;
    // Stops music, the temporary slot and voice, unloads every bank, then the base.
    void Destroy() override;

    // --- Banks
    void LoadBank(const std::string& _filename, std::function<void(bool)> callback);
    void UnloadBank(const std::string& _filename, bool bForce);
    void UnloadAllBank();
    void LoadPickBank(const std::string& name);
    void UnloadPickBank();
    void LoadHeroBank(const std::string& name);
    void UnloadHeroBank();
    bool CheckEventInBank(const std::string& _bankname, const std::string& _eventname);
    bool HasEvent(const std::string& eventname);

    // --- Slots
    int32_t PlayMusicEvent(const std::string& _eventname);
    void StopMusicEvent();
    void SetMusicEventVolume(float volume);
    void PlayVoiceEvent(const std::string& _eventname);
    void StopVoiceEvent();
    void SetVoiceEventVolume(float volume);
    void SetTempBankNormallizeTime(const std::string& _eventname, float _normallize, float volume,
                                   int32_t stopmode);
    void StopPlayTempBank(int32_t stopmode);
    AudioHandle GetSoundEvent(const std::string& _eventname);

    // --- 2D sounds
    void Play2DEvent(const std::string& _eventname, bool isCallBack);
    void Play2DEventWithVolume(const std::string& _eventname, bool isCallBack, float volume);
    float GetClickVolume();
    void SetClickVolume(float volume);
    // The audio system's callback (any thread): queues (type, instance), answers 0.
    int32_t MyEventCallback(uint32_t type, AudioHandle instance, void* parameters);

    // --- 3D sounds
    int32_t PlaySoundEventAtPos(const std::string& strEventPath, float x, float y, float z);
    int32_t Play3DEvent(const std::string& strEventPath, const Vector3& pos, bool bRelease);
    int32_t Play3DEventBindEffect(const std::string& strEventPath, uint32_t uBulletID);
    int32_t Play3DEventBindPlayer(const std::string& strEventPath, uint32_t uPlayerID);
    void UpdatePlayerChannel();
    void TriggerPlayerAllSound(uint32_t uPlayerID);
    void StopSoundInstance(int32_t ID);

    // --- By id
    void SetParamValue(int32_t ID, const std::string& strParam, float fValue);
    void SetSoundVolume(int32_t ID, float fValue);
    void TriggerEvent(int32_t ID);
    bool IsValid(int32_t ID);
    void Set3DAttributes(int32_t ID, const Vector3& pos);

    // --- Volumes and broadcast
    int32_t GetVCA(const std::string& strVCA);
    void SetVCAVolume(int32_t ID, float volume);
    float GetVCAVolume(int32_t ID);
    void SetBUSVolume(const std::string& name, float volume);
    float GetBUSVolume(const std::string& name);
    int32_t PlayBroadCast(const std::string& strEvent);
    void StopPlayingBroadCast(int32_t iMode);
    bool CheckIfPlayingBcValid();

    // Read-only views for the scripts' summary and the tests.
    const std::vector<WorldEvent>& Playing3DEvents() const { return m_vPlaying3DEvents; }
    const std::map<std::string, LoadedBank>& LoadedBanks() const { return _loadedbanks; }
    const std::map<std::string, bool>& PickBankNames() const { return _loadedpickbanknames; }
    const std::map<std::string, bool>& HeroBankNames() const { return _loadedherobanknames; }
    bool IsMusicPlaying() const { return _ismusicplaying; }
    bool IsVoicePlaying() const { return _isvoiceplaying; }
    bool IsTempBankPlaying() const { return _tempBankPlaying; }
    AudioHandle MusicInstance() const { return _musicinstance; }
    AudioHandle VoiceInstance() const { return _voiceinstance; }
    AudioHandle TempBankInstance() const { return _tempBankInstance; }
    int32_t BroadCastID() const { return m_BroadCastID; }

    enum Op {
        kCtor,
        kDestroy,
        kOnStartUp,
        kOnUpdate,
        kLoadBank,
        kUnloadBank,
        kUnloadAllBank,
        kLoadPickBank,
        kUnloadPickBank,
        kLoadHeroBank,
        kUnloadHeroBank,
        kCheckEventInBank,
        kHasEvent,
        kPlayMusicEvent,
        kStopMusicEvent,
        kSetMusicEventVolume,
        kPlayVoiceEvent,
        kStopVoiceEvent,
        kSetVoiceEventVolume,
        kSetTempBankNormallizeTime,
        kStopPlayTempBank,
        kGetSoundEvent,
        kPlay2DEvent,
        kPlay2DEventWithVolume,
        kGetClickVolume,
        kSetClickVolume,
        kPlaySoundEventAtPos,
        kPlay3DEvent,
        kPlay3DEventBindEffect,
        kPlay3DEventBindPlayer,
        kUpdatePlayerChannel,
        kSetParamValue,
        kSetSoundVolume,
        kTriggerEvent,
        kIsValid,
        kSet3DAttributes,
        kTriggerPlayerAllSound,
        kStopSoundInstance,
        kGetVCA,
        kSetVCAVolume,
        kGetVCAVolume,
        kSetBUSVolume,
        kGetBUSVolume,
        kPlayBroadCast,
        kStopPlayingBroadCast,
        kCheckIfPlayingBcValid,
    };
    static inline LuaPatchTableOf s_patch{"Saroq.SoundManager",
                                          ".ctor",
                                          "Destroy",
                                          "OnStartUp",
                                          "OnUpdate",
                                          "LoadBank",
                                          "UnloadBank",
                                          "UnloadAllBank",
                                          "LoadPickBank",
                                          "UnloadPickBank",
                                          "LoadHeroBank",
                                          "UnloadHeroBank",
                                          "CheckEventInBank",
                                          "HasEvent",
                                          "PlayMusicEvent",
                                          "StopMusicEvent",
                                          "SetMusicEventVolume",
                                          "PlayVoiceEvent",
                                          "StopVoiceEvent",
                                          "SetVoiceEventVolume",
                                          "SetTempBankNormallizeTime",
                                          "StopPlayTempBank",
                                          "GetSoundEvent",
                                          "Play2DEvent",
                                          "Play2DEventWithVolume",
                                          "GetClickVolume",
                                          "SetClickVolume",
                                          "PlaySoundEventAtPos",
                                          "Play3DEvent",
                                          "Play3DEventBindEffect",
                                          "Play3DEventBindPlayer",
                                          "UpdatePlayerChannel",
                                          "SetParamValue",
                                          "SetSoundVolume",
                                          "TriggerEvent",
                                          "IsValid",
                                          "Set3DAttributes",
                                          "TriggerPlayerAllSound",
                                          "StopSoundInstance",
                                          "GetVCA",
                                          "SetVCAVolume",
                                          "GetVCAVolume",
                                          "SetBUSVolume",
                                          "GetBUSVolume",
                                          "PlayBroadCast",
                                          "StopPlayingBroadCast",
                                          "CheckIfPlayingBcValid"};

private:
    friend class SignleBase<SoundManager>;
    SoundManager();

    // The queue the audio thread fills; shared so a callback that comes after this manager is
    // gone writes into a queue nobody reads, never into freed memory.
    struct CallbackQueue {
        std::mutex lock;
        std::queue<EventCallbackInfo> items;
    };

    static AudioSystem& audio() { return AudioSystem::instance(); }
    static AudioHandle Handle(int32_t id) { return static_cast<AudioHandle>(id); }
    static int32_t Id(AudioHandle h) { return static_cast<int32_t>(h); }
    static std::string BankKey(const std::string& name);
    static EffectBase* LiveEffect(uint32_t effectID);
    AudioHandle NewInstance(const std::string& path);
    AudioCallback QueueCallback();
    void LoadSetBank(std::map<std::string, bool>& set, const std::string& name);
    void UnloadSetBank(std::map<std::string, bool>& set);
    bool StartSlot(AudioHandle& slot, bool& playing, const std::string& path);
    void StopSlot(AudioHandle& slot, bool& playing);

    std::vector<WorldEvent> m_vPlaying3DEvents;
    std::shared_ptr<CallbackQueue> listEventCallbackInfo = std::make_shared<CallbackQueue>();
    std::map<std::string, LoadedBank> _loadedbanks;
    std::map<std::string, bool> _loadedpickbanknames;
    std::map<std::string, bool> _loadedherobanknames;
    AudioHandle _musicinstance = 0;
    bool _ismusicplaying = false;
    AudioHandle _voiceinstance = 0;
    bool _isvoiceplaying = false;
    AudioHandle _tempBankInstance = 0;
    bool _tempBankPlaying = false;
    float _clickVolume = 25.0f;
    int32_t m_BroadCastID = 0;
    // Bank loads still in flight hold it weakly: one that completes after this manager was
    // destroyed stores nothing.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

}  // namespace Saroq
