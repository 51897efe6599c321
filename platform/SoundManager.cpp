/*
 * Plays the game's sounds through the audio system and keeps count of the sound banks they come
 * from. Music, voice and the temporary bank sound each have one slot with a playing flag, while
 * other sounds are started and then addressed by integer id, where 0 means that nothing was
 * played. Sounds bound to an effect or a player are also listed, and the frame update moves them
 * with their owner or fades them out. Audio callbacks only enter a locked queue, which OnUpdate
 * empties into the scripts. Bank loads answer later, so they check m_alive before touching the
 * manager.
 */
#include "platform/SoundManager.h"

#include "core/CSharpCallLuaUtil.h"
#include "core/Tool.h"
#include "effects/CEffectManager.h"
#include "effects/EffectBase.h"
#include "engine/EngineLog.h"
#include "engine/TextAsset.h"
#include "resources/AssetsManager.h"
#include "resources/ConfinedPath.h"
#include "units/ClientCharacter.h"
#include "units/ClientCharacterManager.h"

namespace Saroq {

namespace {
bool Ok(AudioResult r) {
    return r == AudioResult::Ok;
}
constexpr uint32_t kStartStopMask = AudioSystem::kCallbackStarted | AudioSystem::kCallbackStopped;  // 40

// Only the position is filled in; the other attributes keep the defaults of Attributes3D.
Attributes3D At(const Vector3& pos) {
    Attributes3D a;
    a.position = pos;
    return a;
}
// Only 1 cuts the sound at once. Every other number, 0 included, lets it fade out.
AudioStopMode Mode(int32_t m) {
    return m == 1 ? AudioStopMode::Immediate : AudioStopMode::AllowFadeout;
}
}  // namespace

SoundManager::SoundManager() {
    // The members are already constructed when this body runs, so the patch receives an object
    // whose fields hold their initial values.
    if (s_patch.IsPatched(kCtor)) [[unlikely]]
        s_patch.Call(kCtor, this);
}

void SoundManager::OnStartUp() {
    PATCH_SLOT(kOnStartUp);
}

// Makes "ui" and "ui.bytes" the same key, "ui.bytes", so that a bank loaded under one form can be
// unloaded under the other.
std::string SoundManager::BankKey(const std::string& name) {
    return Tool::StringEndsWith(name, ".bytes") ? name : name + ".bytes";
}

void SoundManager::OnUpdate(float deltatime) {
    PATCH_SLOT(kOnUpdate, deltatime);
    for (;;) {
        EventCallbackInfo info;
        {
            // The lock covers only the take from the queue and is released before the script call.
            // A script handler may start or stop sounds, and a callback arriving then needs this
            // same mutex, which cannot be locked twice by one thread.
            std::lock_guard<std::mutex> lock(listEventCallbackInfo->lock);
            if (listEventCallbackInfo->items.empty()) break;
            info = listEventCallbackInfo->items.front();
            listEventCallbackInfo->items.pop();
        }
        CSharpCallLuaUtil::CallLuaFuncation(eGameLUAInteractionType::eOnSoundEventCallbBack,
                                            Id(info.instance), static_cast<int32_t>(info.type));
    }
    // Positions are written before the audio update, so that this frame's update already works
    // with them.
    UpdatePlayerChannel();
    audio().update(deltatime);
}

void SoundManager::Destroy() {
    PATCH_SLOT(kDestroy);
    // The slots are stopped and released while their banks are still loaded; the banks go
    // afterwards. The base class comes last because the calls before it still use this object's
    // members.
    StopMusicEvent();
    StopPlayTempBank(0);
    StopVoiceEvent();
    UnloadAllBank();
    m_alive.reset();  // loads still in flight store nothing and answer nobody
    SignleBase<SoundManager>::Destroy();
}

float SoundManager::GetClickVolume() {
    PATCH_SLOT_R(float, kGetClickVolume);
    return _clickVolume;
}

void SoundManager::SetClickVolume(float volume) {
    PATCH_SLOT(kSetClickVolume, volume);
    _clickVolume = volume;
}

// --- Banks

void SoundManager::LoadBank(const std::string& _filename, std::function<void(bool)> callback) {
    PATCH_SLOT(kLoadBank, _filename, callback);
    const std::string key = BankKey(_filename);
    // Wraps the callback so that the paths below can answer without testing for an empty function.
    auto done = [cb = std::move(callback)](bool ok) {
        if (cb) cb(ok);
    };
    // A bank that is already loaded only gains a count, and the callback runs before LoadBank
    // returns. Callers must therefore be ready for an immediate answer as well as a late one.
    if (auto it = _loadedbanks.find(key); it != _loadedbanks.end()) {
        ++it->second._refcount;
        done(true);
        return;
    }
    // A name from the scripts never leaves the sound folder.
    if (std::string why = ConfinedPath::Check(key); !why.empty()) {
        EngineLog::error("sound bank name refused: " + why);
        done(false);
        return;
    }
    // The load may finish after Destroy, so the callback holds a weak reference and tests it
    // before using this. Once m_alive is gone, the caller's callback is not run at all.
    std::weak_ptr<int> alive = m_alive;
    // An id of 0 means the callback has already run.
    AssetsManager::Instance()->LoadAssets(
        kSoundFolder + key,
        [this, alive, key, done](const std::string&, Object* asset) {
            if (alive.expired()) return;
            auto* text = dynamic_cast<TextAsset*>(asset);
            AudioHandle bank = 0;
            std::string why;
            if (!text) {
                EngineLog::error("sound bank " + key + " is missing");
            } else if (!Ok(audio().loadBankMemory(text->bytes(), 0, bank, &why))) {
                EngineLog::error("sound bank " + key + " was refused: " + why);
                // A refused bank ends with handle 0 just like a missing asset, so the one test
                // below answers both failures.
                bank = 0;
            }
            if (bank == 0) {
                done(false);
                return;
            }
            if (auto old = _loadedbanks.find(key); old != _loadedbanks.end() && old->second._bank != bank)
                audio().unloadBank(old->second._bank);  // a second load of a bank that was loading
            _loadedbanks[key] = LoadedBank{bank, 1};
            done(true);
        },
        false, 10, true);
}

// Gives back one count and unloads the bank when none is left. With a count of 2, a plain call
// leaves 1 and keeps the bank, while bForce drops it to 0 and unloads at once. A name that is not
// loaded is ignored.
void SoundManager::UnloadBank(const std::string& _filename, bool bForce) {
    PATCH_SLOT(kUnloadBank, _filename, bForce);
    auto it = _loadedbanks.find(BankKey(_filename));
    if (it == _loadedbanks.end()) return;
    --it->second._refcount;
    if (bForce) it->second._refcount = 0;
    if (it->second._refcount > 0) return;
    audio().unloadBank(it->second._bank);
    _loadedbanks.erase(it);
}

// Ignores the counts. The pick and hero name sets must be emptied too, since a name left in one
// would make LoadSetBank skip loading that bank again.
void SoundManager::UnloadAllBank() {
    PATCH_SLOT(kUnloadAllBank);
    for (auto& [name, bank] : _loadedbanks) audio().unloadBank(bank._bank);
    _loadedbanks.clear();
    _loadedpickbanknames.clear();
    _loadedherobanknames.clear();
    audio().unloadAll();
}

// The set is captured by reference and used after this method has returned, so it has to be a
// member of the manager and not a local. The m_alive test comes before the set is touched. A name
// enters the set only when its bank was loaded, so a failed load can be tried again.
void SoundManager::LoadSetBank(std::map<std::string, bool>& set, const std::string& name) {
    if (set.count(name)) return;
    std::weak_ptr<int> alive = m_alive;
    LoadBank(name, [alive, &set, name](bool ok) {
        if (ok && !alive.expired() && !set.count(name)) set[name] = true;
    });
}

// Gives back one count for each name without force, so a bank that the other set or a direct
// LoadBank still holds stays loaded.
void SoundManager::UnloadSetBank(std::map<std::string, bool>& set) {
    for (const auto& [name, on] : set) UnloadBank(name, false);
    set.clear();
}

void SoundManager::LoadPickBank(const std::string& name) {
    PATCH_SLOT(kLoadPickBank, name);
    LoadSetBank(_loadedpickbanknames, name);
}
void SoundManager::UnloadPickBank() {
    PATCH_SLOT(kUnloadPickBank);
    UnloadSetBank(_loadedpickbanknames);
}
void SoundManager::LoadHeroBank(const std::string& name) {
    PATCH_SLOT(kLoadHeroBank, name);
    LoadSetBank(_loadedherobanknames, name);
}
void SoundManager::UnloadHeroBank() {
    PATCH_SLOT(kUnloadHeroBank);
    UnloadSetBank(_loadedherobanknames);
}

// The name is looked up as it stands, without BankKey, so it must be the stored key with its
// ".bytes" ending. HasEvent passes the map's own keys.
bool SoundManager::CheckEventInBank(const std::string& _bankname, const std::string& _eventname) {
    PATCH_SLOT_R(bool, kCheckEventInBank, _bankname, _eventname);
    auto it = _loadedbanks.find(_bankname);
    if (it == _loadedbanks.end()) return false;
    std::vector<AudioHandle> list;
    if (!Ok(audio().bankEventList(it->second._bank, list))) return false;
    for (AudioHandle d : list) {
        std::string path;
        if (Ok(audio().descriptionPath(d, path)) && path == _eventname) return true;
    }
    return false;
}

// Searches the banks loaded through LoadBank one after another and stops at the first hit. A miss
// reads the event paths of all of them, which makes it costly to ask every frame.
bool SoundManager::HasEvent(const std::string& eventname) {
    PATCH_SLOT_R(bool, kHasEvent, eventname);
    for (const auto& [name, bank] : _loadedbanks)
        if (CheckEventInBank(name, eventname)) return true;
    return false;
}

// --- Slots

AudioHandle SoundManager::NewInstance(const std::string& path) {
    // The caller owns the returned instance and has to release it. A failure to find the event or
    // to create the instance gives 0.
    AudioHandle d = 0, inst = 0;
    if (!Ok(audio().getEvent(path, d)) || !Ok(audio().createInstance(d, inst))) return 0;
    return inst;
}

// Fades out the slot's current sound before the new one starts, so the two may overlap during the
// fade. The handle in the slot is replaced only after a successful start.
bool SoundManager::StartSlot(AudioHandle& slot, bool& playing, const std::string& path) {
    if (playing) {
        StopSlot(slot, playing);
        playing = true;  // a failing start below leaves the flag as it was
    }
    AudioHandle inst = NewInstance(path);
    if (inst == 0 || !Ok(audio().start(inst))) {
        // An instance that was created but did not start is released here, as its handle is stored
        // nowhere else.
        if (inst) audio().release(inst);
        return false;
    }
    slot = inst;
    playing = true;
    return true;
}

// Does nothing to the audio system when the flag is off, so Destroy can call it without asking
// first. The handle stays in the slot, which means that only the flag tells whether it may be
// used.
void SoundManager::StopSlot(AudioHandle& slot, bool& playing) {
    if (playing) {
        audio().stop(slot, AudioStopMode::AllowFadeout);
        audio().release(slot);  // freed once its fade has ended
    }
    playing = false;
}

int32_t SoundManager::PlayMusicEvent(const std::string& _eventname) {
    PATCH_SLOT_R(int32_t, kPlayMusicEvent, _eventname);
    return StartSlot(_musicinstance, _ismusicplaying, _eventname) ? Id(_musicinstance) : 0;
}
void SoundManager::StopMusicEvent() {
    PATCH_SLOT(kStopMusicEvent);
    StopSlot(_musicinstance, _ismusicplaying);
}
// The volume goes to the current instance and is not remembered. A value set while no music plays
// is dropped, and the next event does not inherit it. SetVoiceEventVolume works the same way.
void SoundManager::SetMusicEventVolume(float volume) {
    PATCH_SLOT(kSetMusicEventVolume, volume);
    if (_ismusicplaying) audio().setVolume(_musicinstance, volume);
}
void SoundManager::PlayVoiceEvent(const std::string& _eventname) {
    PATCH_SLOT(kPlayVoiceEvent, _eventname);
    StartSlot(_voiceinstance, _isvoiceplaying, _eventname);
}
void SoundManager::StopVoiceEvent() {
    PATCH_SLOT(kStopVoiceEvent);
    StopSlot(_voiceinstance, _isvoiceplaying);
}
void SoundManager::SetVoiceEventVolume(float volume) {
    PATCH_SLOT(kSetVoiceEventVolume, volume);
    if (_isvoiceplaying) audio().setVolume(_voiceinstance, volume);
}

void SoundManager::SetTempBankNormallizeTime(const std::string& _eventname, float _normallize, float volume,
                                             int32_t stopmode) {
    PATCH_SLOT(kSetTempBankNormallizeTime, _eventname, _normallize, volume, stopmode);
    if (_tempBankPlaying) {
        audio().stop(_tempBankInstance, Mode(stopmode));
        audio().release(_tempBankInstance);
    }
    AudioHandle inst = NewInstance(_eventname), d = 0;
    int32_t length = 0;
    // Each step needs the result of the one before, so the chain stops at the first failure. The
    // position is set before the start, so that the sound begins there: a length of 8000 and
    // _normallize of 0.25 give position 2000.
    if (inst == 0 || !Ok(audio().getDescription(inst, d)) || !Ok(audio().descriptionLength(d, length)) ||
        !Ok(audio().setTimelinePosition(inst,
                                        static_cast<int32_t>(static_cast<float>(length) * _normallize))) ||
        !Ok(audio().start(inst))) {
        if (inst) audio().release(inst);
        return;
    }
    audio().setVolume(inst, volume);
    _tempBankInstance = inst;
    _tempBankPlaying = true;
}

void SoundManager::StopPlayTempBank(int32_t stopmode) {
    PATCH_SLOT(kStopPlayTempBank, stopmode);
    if (_tempBankPlaying) {
        audio().stop(_tempBankInstance, Mode(stopmode));
        audio().release(_tempBankInstance);
    }
    _tempBankPlaying = false;
}

// The instance is handed over neither started nor released, so both are left to the caller.
AudioHandle SoundManager::GetSoundEvent(const std::string& _eventname) {
    PATCH_SLOT_R(AudioHandle, kGetSoundEvent, _eventname);
    return NewInstance(_eventname);
}

// --- 2D sounds

AudioCallback SoundManager::QueueCallback() {
    // The callback holds the queue weakly and does not capture this, so one that arrives after the
    // queue is gone is simply dropped. It only records the event; the scripts hear of it in
    // OnUpdate.
    std::weak_ptr<CallbackQueue> queue = listEventCallbackInfo;
    return [queue](uint32_t type, AudioHandle h, void*) -> int32_t {
        if (auto q = queue.lock()) {
            std::lock_guard<std::mutex> lock(q->lock);
            q->items.push({type, h});
        }
        return 0;
    };
}

void SoundManager::Play2DEvent(const std::string& _eventname, bool isCallBack) {
    PATCH_SLOT(kPlay2DEvent, _eventname, isCallBack);
    AudioHandle inst = NewInstance(_eventname);
    if (inst == 0) return;
    // The callback is attached only after a successful start, and only for started and stopped
    // events.
    if (Ok(audio().start(inst)) && isCallBack) audio().setCallback(inst, QueueCallback(), kStartStopMask);
    // Gives up our hold straight after the start, and also when the start failed. No id is
    // returned, so the sound cannot be stopped or changed afterwards.
    audio().release(inst);
}

void SoundManager::Play2DEventWithVolume(const std::string& _eventname, bool isCallBack, float volume) {
    PATCH_SLOT(kPlay2DEventWithVolume, _eventname, isCallBack, volume);
    AudioHandle inst = NewInstance(_eventname);
    if (inst == 0) return;
    if (Ok(audio().start(inst))) {
        audio().setVolume(inst, volume);
        if (isCallBack) audio().setCallback(inst, QueueCallback(), kStartStopMask);
    }
    audio().release(inst);
}

int32_t SoundManager::MyEventCallback(uint32_t type, AudioHandle instance, void*) {
    // Fills the same queue as QueueCallback's function, but through the member, so the manager has
    // to be alive when this runs.
    std::lock_guard<std::mutex> lock(listEventCallbackInfo->lock);
    listEventCallbackInfo->items.push({type, instance});
    return 0;
}

// --- 3D sounds

int32_t SoundManager::Play3DEvent(const std::string& strEventPath, const Vector3& pos, bool bRelease) {
    PATCH_SLOT_R(int32_t, kPlay3DEvent, strEventPath, pos, bRelease);
    if (strEventPath.empty()) return 0;
    AudioHandle inst = NewInstance(strEventPath);
    if (inst == 0) return 0;
    // A sound that starts but cannot be placed is cut at once, so that it is not left playing
    // without a position.
    if (!Ok(audio().start(inst)) || !Ok(audio().set3DAttributes(inst, At(pos)))) {
        audio().stop(inst, AudioStopMode::Immediate);
        audio().release(inst);
        return 0;
    }
    // With bRelease true the audio system frees the instance once it has ended, and the id can be
    // used until then. With false the caller keeps the hold and must release it.
    if (bRelease && !Ok(audio().release(inst))) return 0;
    return Id(inst);
}

int32_t SoundManager::PlaySoundEventAtPos(const std::string& strEventPath, float x, float y, float z) {
    PATCH_SLOT_R(int32_t, kPlaySoundEventAtPos, strEventPath, x, y, z);
    return Play3DEvent(strEventPath, Vector3{x, y, z}, true);
}

int32_t SoundManager::Play3DEventBindEffect(const std::string& strEventPath, uint32_t uBulletID) {
    PATCH_SLOT_R(int32_t, kPlay3DEventBindEffect, strEventPath, uBulletID);
    if (strEventPath.empty()) return 0;
    EffectBase* effect = LiveEffect(uBulletID);
    // Without a live effect nothing is played, since there would be no position to start from and
    // nothing to follow.
    if (!effect) return 0;
    int32_t id = Play3DEvent(strEventPath, effect->GetSoundPosition(), true);
    if (id == 0) return 0;
    WorldEvent e;
    e.soundID = id;
    e.pos = effect->GetSoundPosition();
    e.bindtype = SoundBindType::Bind_Effect;
    e.effectID = uBulletID;
    e.eventname = strEventPath;
    // This entry is what makes the sound follow the effect: UpdatePlayerChannel looks effectID up
    // again each time, so no pointer to the effect is kept.
    m_vPlaying3DEvents.push_back(std::move(e));
    return id;
}

EffectBase* SoundManager::LiveEffect(uint32_t effectID) {
    // Before the effect manager starts there are no effects; asking would create it.
    return CEffectManager::HasInstance() ? CEffectManager::Instance()->GetEffectBase(effectID) : nullptr;
}

int32_t SoundManager::Play3DEventBindPlayer(const std::string& strEventPath, uint32_t uPlayerID) {
    PATCH_SLOT_R(int32_t, kPlay3DEventBindPlayer, strEventPath, uPlayerID);
    if (strEventPath.empty()) return 0;
    ClientCharacter* unit = ClientCharacterManager::Instance()->GetClientCharacter(uPlayerID);
    // An error player counts as missing, both here and in the frame update.
    if (!unit || unit->IsErrorPlayer()) return 0;
    const Vector3 pos = unit->GetPosition();
    int32_t id = Play3DEvent(strEventPath, pos, true);
    if (id == 0) return 0;
    WorldEvent e;
    e.soundID = id;
    e.pos = pos;
    e.bindid = uPlayerID;
    e.bindtype = SoundBindType::Bind_Player;
    e.eventname = strEventPath;
    m_vPlaying3DEvents.push_back(std::move(e));
    return id;
}

void SoundManager::UpdatePlayerChannel() {
    PATCH_SLOT(kUpdatePlayerChannel);
    // The index moves on only when an entry is kept, because an erase shifts the next one into its
    // place. With A, B, C and B removed at index 1, C is at index 1 and is examined next. The
    // reference e must not be used after an erase, hence each continue.
    for (size_t i = 0; i < m_vPlaying3DEvents.size();) {
        WorldEvent& e = m_vPlaying3DEvents[i];
        if (e.bindtype == SoundBindType::Bind_Effect) {
            // An effect that is gone, has played out or plays its dead clip takes its sound with it.
            EffectBase* effect = LiveEffect(e.effectID);
            if (!effect || effect->HasInstProperty(eInstanceProperty_PlayOver | eInstanceProperty_Manual)) {
                TriggerEvent(e.soundID);
                m_vPlaying3DEvents.erase(m_vPlaying3DEvents.begin() + static_cast<ptrdiff_t>(i));
                continue;
            }
            e.pos = effect->GetSoundPosition();
        } else {
            ClientCharacter* unit = ClientCharacterManager::Instance()->GetClientCharacter(e.bindid);
            if (!unit || unit->IsErrorPlayer() || unit->IsPlayerDead() != 0 || unit->IsDead()) {
                TriggerEvent(e.soundID);
                m_vPlaying3DEvents.erase(m_vPlaying3DEvents.begin() + static_cast<ptrdiff_t>(i));
                continue;
            }
            e.pos = unit->GetPosition();
        }
        // Reached when the owner is still there but the sound has ended by itself; only the entry
        // has to go.
        if (!IsValid(e.soundID)) {
            m_vPlaying3DEvents.erase(m_vPlaying3DEvents.begin() + static_cast<ptrdiff_t>(i));
            continue;
        }
        Set3DAttributes(e.soundID, e.pos);
        ++i;
    }
}

// Only starts the fades. The entries stay listed until UpdatePlayerChannel finds their sounds no
// longer valid, so a sound goes on following the player while it fades.
void SoundManager::TriggerPlayerAllSound(uint32_t uPlayerID) {
    PATCH_SLOT(kTriggerPlayerAllSound, uPlayerID);
    for (const WorldEvent& e : m_vPlaying3DEvents)
        if (e.bindtype == SoundBindType::Bind_Player && e.bindid == uPlayerID) TriggerEvent(e.soundID);
}

void SoundManager::StopSoundInstance(int32_t ID) {
    PATCH_SLOT(kStopSoundInstance, ID);
    // Makes no stop call itself. It clears the player id, so the next UpdatePlayerChannel looks up
    // unit 0 and, finding none, fades the sound and removes the entry.
    for (WorldEvent& e : m_vPlaying3DEvents)
        if (e.soundID == ID) e.bindid = 0;
}

// --- By id

void SoundManager::SetParamValue(int32_t ID, const std::string& strParam, float fValue) {
    // The result is not read, so the caller is not told when the id or the parameter name is
    // unknown.
    PATCH_SLOT(kSetParamValue, ID, strParam, fValue);
    audio().setParameterByName(Handle(ID), strParam, fValue, false);
}
void SoundManager::SetSoundVolume(int32_t ID, float fValue) {
    PATCH_SLOT(kSetSoundVolume, ID, fValue);
    audio().setVolume(Handle(ID), fValue);
}
void SoundManager::TriggerEvent(int32_t ID) {
    PATCH_SLOT(kTriggerEvent, ID);
    if (IsValid(ID)) audio().stop(Handle(ID), AudioStopMode::AllowFadeout);
}
bool SoundManager::IsValid(int32_t ID) {
    PATCH_SLOT_R(bool, kIsValid, ID);
    // Rejects 0 and negative ids before they are turned into handles, as 0 is what the play
    // methods return for a failure.
    return ID > 0 && audio().isValid(Handle(ID));
}
void SoundManager::Set3DAttributes(int32_t ID, const Vector3& pos) {
    PATCH_SLOT(kSet3DAttributes, ID, pos);
    audio().set3DAttributes(Handle(ID), At(pos));
}

// --- Volumes and broadcast

int32_t SoundManager::GetVCA(const std::string& strVCA) {
    PATCH_SLOT_R(int32_t, kGetVCA, strVCA);
    AudioHandle vca = 0;
    return Ok(audio().getVCA(strVCA, vca)) ? Id(vca) : 0;
}
void SoundManager::SetVCAVolume(int32_t ID, float volume) {
    PATCH_SLOT(kSetVCAVolume, ID, volume);
    if (audio().vcaValid(Handle(ID))) audio().vcaSetVolume(Handle(ID), volume);
}
float SoundManager::GetVCAVolume(int32_t ID) {
    PATCH_SLOT_R(float, kGetVCAVolume, ID);
    float v = 0;
    // The answer 0 can mean a silent VCA or an id that is no longer valid; the caller cannot tell
    // them apart.
    if (!audio().vcaValid(Handle(ID)) || !Ok(audio().vcaGetVolume(Handle(ID), v))) return 0;
    return v;
}
void SoundManager::SetBUSVolume(const std::string& name, float volume) {
    PATCH_SLOT(kSetBUSVolume, name, volume);
    AudioHandle bus = 0;
    if (!Ok(audio().getBus(name, bus)) || !audio().busValid(bus)) return;
    audio().busSetVolume(bus, volume);
    // Runs on every call, so raising the volume also lifts an earlier mute. A volume of 0.005
    // mutes the bus, while 0.5 clears the mute.
    audio().busSetMute(bus, volume < 0.01f);
}
float SoundManager::GetBUSVolume(const std::string& name) {
    PATCH_SLOT_R(float, kGetBUSVolume, name);
    AudioHandle bus = 0, group = 0;
    float v = 0;
    // The volume is read from the bus's channel group and not from the bus itself. Each step needs
    // the handle from the one before, and any failure gives 0.
    if (!Ok(audio().getBus(name, bus)) || !audio().busValid(bus) ||
        !Ok(audio().busChannelGroup(bus, group)) || !Ok(audio().channelGroupVolume(group, v)))
        return 0;
    return v;
}

int32_t SoundManager::PlayBroadCast(const std::string& strEvent) {
    PATCH_SLOT_R(int32_t, kPlayBroadCast, strEvent);
    AudioHandle d = 0, inst = 0;
    if (!Ok(audio().getEvent(strEvent, d)) || !Ok(audio().createInstance(d, inst))) return 0;
    if (!Ok(audio().start(inst)) || !Ok(audio().release(inst))) {
        audio().release(inst);
        return 0;
    }
    // Stored only on success. StopPlayingBroadCast and CheckIfPlayingBcValid work from this id, so
    // their callers need not keep it.
    m_BroadCastID = Id(inst);
    return m_BroadCastID;
}

void SoundManager::StopPlayingBroadCast(int32_t iMode) {
    PATCH_SLOT(kStopPlayingBroadCast, iMode);
    if (m_BroadCastID <= 0) return;
    if (IsValid(m_BroadCastID)) audio().stop(Handle(m_BroadCastID), Mode(iMode));
    // Cleared even when the broadcast had already ended by itself, so a second call returns at the
    // first test.
    m_BroadCastID = 0;
}

bool SoundManager::CheckIfPlayingBcValid() {
    PATCH_SLOT_R(bool, kCheckIfPlayingBcValid);
    return IsValid(m_BroadCastID);
}

}  // namespace Saroq
