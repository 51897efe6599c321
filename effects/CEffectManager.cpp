// The effect manager's list, batches, lookups, registry, per-frame pass and camera shakes.
#include "effects/CEffectManager.h"

#include <algorithm>

#include "core/CSharpCallLuaUtil.h"
#include "core/Logger.h"
#include "effects/EffectBase.h"
#include "engine/MathUtil.h"
#include "engine/SceneObject.h"
#include "engine/TextAsset.h"
#include "resources/AssetsManager.h"
#include "resources/Config.h"

CEffectManager::CEffectManager() {
    // Member initialisers have already run here, so a replacement constructor starts from a
    // manager whose fields hold their initial values.
    if (s_patch.IsPatched(kCtor)) [[unlikely]]
        s_patch.Call(kCtor, this);
}

void CEffectManager::Init() {
    PATCH_SLOT(kInit);
}

void CEffectManager::OnStartUp() {
    PATCH_SLOT(kOnStartUp);
    SignleBase::OnStartUp();
    // Until this generator exists, RegisterEffect destroys the effect it is given and returns 0.
    m_idHelper.emplace(kIdLimit);
    Saroq::AssetsManager::Instance()->LoadAssets(
        ConfigPath + kListName,
        [self = this](const std::string& path, Object* asset) {
            // A completion that comes after this manager was destroyed goes nowhere.
            if (HasInstance() && Instance() == self) self->LoadConfigFinish(path, asset);
        },
        false, 10, false);
}

void CEffectManager::LoadConfigFinish(const std::string& configpath, Object* configData) {
    PATCH_SLOT(kLoadConfigFinish, configpath, configData);
    // The cast gives null both for a missing asset and for one of another type. The early return
    // leaves the queue and m_bLoadConfig as they were.
    auto* text = dynamic_cast<TextAsset*>(configData);
    if (!text) {
        Logger::LogError("effect list " + configpath + " is missing or not text: no effect is compiled");
        return;
    }
    // Names left over from an earlier list are dropped from the queue, but nothing else is
    // cleared: compiled entries stay until their name is compiled again, and m_configDatas keeps
    // names that a newer list no longer has.
    m_configQueue.clear();
    // A name listed twice is queued once; the list may arrive again (a game reload), and then
    // every name is compiled afresh.
    std::unordered_set<std::string> queued;
    std::string_view all = text->text();
    size_t start = 0;
    // Each "\r" or "\n" ends a piece and empty pieces are skipped. For "a.txt\r\nb.txt" (size 12)
    // the pieces are 0 to 5, then an empty one at 6, then 7 to 12; start becomes 13 and the loop
    // ends.
    while (start <= all.size()) {
        size_t end = all.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = all.size();
        if (end > start) {
            std::string name(all.substr(start, end - start));  // the whole line: names are not trimmed
            effectConfigLists.insert(name);
            m_configDatas.insert(name);
            // The name is moved only here, after the three sets have taken their copies.
            if (queued.insert(name).second) m_configQueue.push_back(std::move(name));
        }
        start = end + 1;
    }
    m_bLoadConfig = true;
}

const std::string* CEffectManager::ReadConfigFile(const std::string& name) {
    auto* text = Saroq::AssetsManager::Instance()->LoadAssetByFilePath<TextAsset>(
        "data" + Saroq::Config::abExName, "Assets/" + ConfigPath + name);
    return text ? &text->bytes() : nullptr;
}

void CEffectManager::LoadAllConfigs() {
    PATCH_SLOT(kLoadAllConfigs);
    if (!m_bLoadConfig) return;
    // A list of 2,000 names takes three frames: 800, 800 and 400. The third call empties the queue
    // and clears the flag, so later frames return at once until a new list arrives.
    for (size_t n = 0; n < kCompileBatch && !m_configQueue.empty(); ++n) {
        std::string name = std::move(m_configQueue.front());
        m_configQueue.pop_front();
        Cache cache = CompileCache(name, ReadConfigFile(name));
        // A name that failed to compile is stored too, with a null record, so it can be told apart
        // from a name whose batch has not run.
        m_EffectSettingFinder.insert_or_assign(std::move(name), std::move(cache));
    }
    if (m_configQueue.empty()) m_bLoadConfig = false;
}

void CEffectManager::OnUpdate(float deltaTime) {
    PATCH_SLOT(kOnUpdate, deltaTime);
    SignleBase::OnUpdate(deltaTime);
    // Compiling comes before the pass, so an effect that looks up a name during its update already
    // finds this frame's batch.
    LoadAllConfigs();
    // The pass walks the effects registered when it began, last to first. An effect deleted during
    // the pass (by itself or by another) is not visited after its deletion, an effect made during
    // the pass waits for the next frame, and none is visited twice, however the list shifts.
    std::vector<WalkEntry> nested;
    // A call made from inside a running pass gets its own list; clearing m_walk would pull the
    // entries from under the outer loop.
    std::vector<WalkEntry>& walk = m_walking ? nested : m_walk;
    walk.clear();
    for (EffectBase* e : m_lstEffectBase) walk.push_back({e, e->ID(), e->usingSeq});
    // Restores the earlier value on every way out, exceptions included. A nested pass therefore
    // puts back true, and the outer pass stays marked as running.
    struct Flag {
        bool& f;
        bool was;
        ~Flag() { f = was; }
    } flag{m_walking, m_walking};
    m_walking = true;
    // The test reads i and then lowers it, so three entries are visited as 2, 1, 0 and an empty
    // list is never entered, although size_t cannot go below zero.
    for (size_t i = walk.size(); i-- > 0;) {
        const WalkEntry w = walk[i];
        // The registry is asked first, and the effect is dereferenced only when the id still maps
        // to the same pointer. The use number then catches an object that was deleted and
        // registered again under the same id since the snapshot.
        auto it = m_dicEffectBase.find(w.id);
        if (it == m_dicEffectBase.end() || it->second != w.effect || w.effect->usingSeq != w.use) continue;
        w.effect->Update(deltaTime);
    }
}

bool CEffectManager::CompileImmediate(const std::string& pszFilename,
                                      std::shared_ptr<const EFFECT_COMPLIED>& ec) {
    // A replacement supplies the result and the record separately, so here the two need not agree;
    // on the normal path the result is true exactly when the record is not null.
    if (s_patch.IsPatched(kCompileImmediate)) [[unlikely]] {
        bool result = false;
        std::shared_ptr<EFFECT_COMPLIED> out;
        s_patch.Query(kCompileImmediate, std::tie(result, out), this, pszFilename);
        ec = std::move(out);
        return result;
    }
    // Despite the method's name, nothing is compiled here. The caller receives a share of the
    // stored record, which keeps it alive when a reload replaces the cache entry.
    const Cache* c = GetEffectSetting(pszFilename);
    ec = c ? c->ec : nullptr;
    return ec != nullptr;
}

const Cache* CEffectManager::GetOrCreateEffectConfig(const std::string& name) {
    PATCH_SLOT_R(Cache*, kGetOrCreateEffectConfig, name);
    if (!m_configDatas.count(name)) return nullptr;
    auto it = m_EffectSettingFinder.find(name);
    // The pointer into the map stays valid when other names are inserted, but a later compile of
    // the same name overwrites the Cache it points to.
    return it == m_EffectSettingFinder.end() ? nullptr : &it->second;
}

const Cache* CEffectManager::GetEffectSetting(const std::string& pszFilename) {
    PATCH_SLOT_R(Cache*, kGetEffectSetting, pszFilename);
    return GetOrCreateEffectConfig(pszFilename);
}

// The list is not checked here, yet a name that is not on it stays unreachable through
// GetOrCreateEffectConfig, even after a successful compile.
void CEffectManager::ReloadEffect(const std::string& name) {
    PATCH_SLOT(kReloadEffect, name);
    // The old record stays alive for the effects made from it; new lookups get the new one.
    m_EffectSettingFinder.insert_or_assign(name, CompileCache(name, ReadConfigFile(name)));
}

void CEffectManager::OpenEffectConfig(const std::string& path) {
    PATCH_SLOT(kOpenEffectConfig, path);
}

void CEffectManager::PlayScreenEffect(uint32_t effectID) {
    PATCH_SLOT(kPlayScreenEffect, effectID);
}

std::string CEffectManager::EffectConfigName(std::string_view name) {
    if (s_patch.IsPatched(kEffectConfigName)) [[unlikely]]
        return s_patch.Invoke<std::string>(kEffectConfigName, name);
    std::string out;
    // ".ini" and ".txt" have the same length, so this reservation is exact.
    out.reserve(name.size());
    for (size_t i = 0; i < name.size();) {
        // Matches anywhere in the name and only in lower case: "a.ini.ini" becomes "a.txt.txt" and
        // "a.INI" is left alone. Near the end compare sees a shorter piece, which cannot match.
        if (name.compare(i, 4, ".ini") == 0) {
            out += ".txt";
            i += 4;
        } else {
            out += name[i++];
        }
    }
    return out;
}

uint32_t CEffectManager::RegisterEffect(EffectBase* effect) {
    PATCH_SLOT_R(uint32_t, kRegisterEffect, effect);
    if (!effect) return 0;
    // Both the id and the pointer must match. An effect carrying an id that now belongs to another
    // effect is given a new one.
    if (auto it = m_dicEffectBase.find(effect->ID()); it != m_dicEffectBase.end() && it->second == effect)
        return effect->ID();
    const uint32_t id = m_idHelper ? m_idHelper->GetID() : 0;
    if (id == 0) {
        // An effect nobody can address would live for ever: it goes back to its pool.
        Logger::LogError(m_idHelper ? "effect registry full: the new effect is dropped"
                                    : "effect registry not started: the new effect is dropped");
        effect->Destroy();
        return 0;
    }
    // The id inside the effect must equal its key in the map, because the per-frame pass and
    // ClearAllEffect read it back through ID().
    effect->SetID(id);
    m_dicEffectBase[id] = effect;
    m_lstEffectBase.push_back(effect);
    ++m_created;
    return id;
}

// Only takes the effect out of the map and the list and gives the id back; the effect itself is
// not destroyed, which is DeleteEffect's part.
void CEffectManager::UnRegisterEffect(uint32_t id) {
    PATCH_SLOT(kUnRegisterEffect, id);
    auto it = m_dicEffectBase.find(id);
    if (it == m_dicEffectBase.end()) return;
    EffectBase* e = it->second;
    m_dicEffectBase.erase(it);
    if (auto l = std::find(m_lstEffectBase.begin(), m_lstEffectBase.end(), e); l != m_lstEffectBase.end())
        m_lstEffectBase.erase(l);
    if (m_idHelper) m_idHelper->UnRegister(id);
}

EffectBase* CEffectManager::GetEffectBase(uint32_t id) {
    PATCH_SLOT_R(EffectBase*, kGetEffectBase, id);
    auto it = m_dicEffectBase.find(id);
    return it == m_dicEffectBase.end() ? nullptr : it->second;
}

void CEffectManager::DeleteEffect(uint32_t id) {
    PATCH_SLOT(kDeleteEffect, id);
    EffectBase* e = GetEffectBase(id);
    if (!e) return;
    // Read before Destroy, because the effect then goes back to its pool and its fields may no
    // longer describe this use.
    const bool lua = e->isLuaEffect;
    // Unregistered before it is destroyed, so a deletion of the same id from inside its destroy
    // (a script hook) finds nothing and the record goes back to its pool once.
    UnRegisterEffect(id);
    ++m_ended;
    e->Destroy();
    // The script is told last, when the id no longer looks up this effect.
    if (lua) CSharpCallLuaUtil::CallLuaFuncation(eGameLUAInteractionType::eDeleteEffect, id);
}

void CEffectManager::ClearAllEffect() {
    PATCH_SLOT(kClearAllEffect);
    // The ids are copied first because each deletion shrinks m_lstEffectBase. An id that went away
    // during an earlier deletion is ignored by DeleteEffect.
    std::vector<uint32_t> ids;
    ids.reserve(m_lstEffectBase.size());
    for (EffectBase* e : m_lstEffectBase) ids.push_back(e->ID());
    for (uint32_t id : ids) DeleteEffect(id);
}

void CEffectManager::ShakeCamera(EffectBase* pEffect, uint32_t roleID) {
    PATCH_SLOT(kShakeCamera, pEffect, roleID);
    if (!pEffect || !pEffect->effectData) return;
    const EFFECT_COMPLIED& ec = *pEffect->effectData;
    if (ec.dwShakeTimes != 0) {
        const ShakeAxis axis = ec.shakeAxis ? *ec.shakeAxis : ShakeAxis{};
        CSharpCallLuaUtil::CallLuaFuncation(
            eGameLUAInteractionType::eShakeCamera, roleID, static_cast<int32_t>(ec.dwShakeTimes),
            ec.fMaxShakeRange, ec.fMinShakeRange, ec.dwShakeKeepTime, ec.dwShakeDelayTime,
            static_cast<int32_t>(axis.cX), static_cast<int32_t>(axis.cY), static_cast<int32_t>(axis.cZ));
    }
    // The two shakes are independent, so one record can send both calls. The rotation needs a
    // count above zero; a negative one sends nothing.
    if (ec.rotateShake && ec.rotateShake->fRotateTimes > 0) {
        const RotateShake& r = *ec.rotateShake;
        CSharpCallLuaUtil::CallLuaFuncation(eGameLUAInteractionType::eShakeRotateCamera, roleID,
                                            MathUtil::toInt32(r.fRotateTimes), r.fMaxRotateAngle,
                                            r.fMinRotateAngle, r.fRotateKeepTime, r.fRotateDelayTime);
    }
}

float CEffectManager::GetEffectFixDirAngle(EffectBase* pEffect) {
    PATCH_SLOT_R(float, kGetEffectFixDirAngle, pEffect);
    if (!pEffect) return 0;
    // The result is not wrapped: a fixed angle of 0 gives about -3.14 while the view is turned.
    return g_bRotateCamView ? pEffect->fFixDirAngle - MathUtil::kPi : pEffect->fFixDirAngle;
}

void CEffectManager::SetRotateCamView(bool value) {
    PATCH_SLOT(kSetRotateCamView, value);
    g_bRotateCamView = value;
}

bool CEffectManager::GetRotateCamView() {
    PATCH_SLOT_R(bool, kGetRotateCamView);
    return g_bRotateCamView;
}

Transform* CEffectManager::GetEffectRoot() {
    PATCH_SLOT_R(Transform*, kGetEffectRoot);
    // The weak reference turns empty if the root is destroyed, and the next call then builds a new
    // one.
    if (Transform* t = skillEffectRoot.get()) return t;
    SceneObject* root = SceneObject::create("skillEffectRoot");
    root->setKeepAcrossLoads(true);
    skillEffectRoot = WeakRef<Transform>(root->transform());
    return root->transform();
}

size_t CEffectManager::EffectCount() const {
    PATCH_SLOT_GET(size_t, kEffectCount);
    return m_lstEffectBase.size();
}

// Created minus ended equals EffectCount only if effects leave through DeleteEffect; a direct
// UnRegisterEffect call counts no end.
uint64_t CEffectManager::EffectsCreated() const {
    PATCH_SLOT_GET(uint64_t, kEffectsCreated);
    return m_created;
}

uint64_t CEffectManager::EffectsEnded() const {
    PATCH_SLOT_GET(uint64_t, kEffectsEnded);
    return m_ended;
}
