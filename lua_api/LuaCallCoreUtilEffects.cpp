// Effect creation, removal and the effect manager's settings. Creations take unit ids and hand
// the effect manager the units (or none for an id no unit has).
#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include "effects/CEffectManager.h"
#include "effects/EffectBase.h"
#include "effects/EffectCompiled.h"
#include "lua_api/LuaCallCoreUtil.h"
#include "units/ClientCharacter.h"
#include "units/ClientCharacterManager.h"
#include "units/SkillSerializer.h"

namespace Saroq {

namespace {

// An id without a unit does not stop a creation: the null goes to the effect manager in place of
// the source or target.
ClientCharacter* Find(uint32_t id) {
    return ClientCharacterManager::Instance()->GetClientCharacter(id);
}
CEffectManager* Effects() {
    return CEffectManager::Instance();
}

// A model path of an effect file as the effect's instances load it: the effect compiler keeps
// paths in lower case, so the resource root is recognised in any letter case (the asset look-ups
// are case-blind); other paths are below the effect folder.
std::optional<std::string> ModelFile(const std::string& path) {
    // Without this test an empty path would come back as the bare effect folder, which looks like
    // a file to load. No value lets the caller skip the entry.
    if (path.empty()) return std::nullopt;
    static constexpr std::string_view kRoot = "gameresources/";
    // The length test must come first: std::equal reads as many characters from the path as the
    // root has, 14, and would run past the end of a shorter path.
    const bool rooted = path.size() >= kRoot.size() &&
                        std::equal(kRoot.begin(), kRoot.end(), path.begin(), [](char want, char c) {
                            // The root is already in lower case, so only the path's character is
                            // folded. The cast to unsigned char is needed because tolower is
                            // undefined for negative values, which non-ASCII bytes have where char
                            // is signed.
                            return want == static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                        });
    // A rooted path keeps its letters as they are: "gameresources/a/b" is returned unchanged,
    // while "a/b" becomes "GameResources/prefabs/effect/a/b".
    if (rooted) return path;
    return "GameResources/prefabs/effect/" + path;
}

}  // namespace

uint32_t LuaCallCoreUtil::CreateEffect(const std::string& strPath, float fScale, uint32_t uSrcID,
                                       uint32_t pDstID, float fStartX, float fStartY, float fEndX,
                                       float fEndY, bool bGloble, float fSpeed, uint32_t uSkillID,
                                       uint32_t uSkillLevel, bool bPet, bool bSkipCast, float actionSpeed) {
    return Effects()->CreateEffect(strPath, fScale, Find(uSrcID), Find(pDstID), fStartX, fStartY, fEndX,
                                   fEndY, bGloble, fSpeed, uSkillID, uSkillLevel, bPet, bSkipCast,
                                   actionSpeed);
}
uint32_t LuaCallCoreUtil::PlayEffect(const std::string& pEffectName, uint32_t uSrcID, float fScale,
                                     uint32_t dwFlyTime, uint32_t pDstID) {
    // The closing false is fixed here, so scripts have no way to choose that argument through this
    // call.
    return Effects()->PlayEffect(pEffectName, Find(uSrcID), fScale, dwFlyTime, Find(pDstID), false);
}
uint32_t LuaCallCoreUtil::CreateSkillModelEffect(const std::string& pEffectName, uint32_t uSrcID,
                                                 float fScale, uint32_t dwFlyTime, uint32_t pDstID,
                                                 int32_t nPrepareTime, float fFlySpeed, bool use_effect_sound,
                                                 float speedUp, uint32_t passedTime, bool bStatus) {
    return Effects()->CreateSkillModelEffect(pEffectName, Find(uSrcID), fScale, dwFlyTime, Find(pDstID),
                                             nPrepareTime, fFlySpeed, use_effect_sound, speedUp, passedTime,
                                             bStatus);
}
uint32_t LuaCallCoreUtil::CreateBulletEffect(uint32_t uSrcID, uint32_t uSkillID, uint32_t uSkillLevel,
                                             uint32_t uReplyID, float fFlySpeed, float fDownAcce,
                                             float fScale, uint32_t uTraceDelay, uint32_t uTraceDeadDelay,
                                             uint32_t uFlyTime, float fPosX, float fPosY, float fTarX,
                                             float fTarY, const std::string& strEffect,
                                             const std::string& strBornEffect,
                                             const std::string& strDeadEffect) {
    // Unlike the creations above, this one hands over the source and reply ids as numbers and does
    // not call Find, so the manager can still see an id that no unit has.
    return Effects()->CreateBulletEffect(uSrcID, uSkillID, uSkillLevel, uReplyID, fFlySpeed, fDownAcce,
                                         fScale, uTraceDelay, uTraceDeadDelay, uFlyTime, fPosX, fPosY, fTarX,
                                         fTarY, strEffect, strBornEffect, strDeadEffect);
}
uint32_t LuaCallCoreUtil::CreateSingleEffectModel(const std::string& filename, bool IsStart) {
    return Effects()->CreateSingleEffectModel(filename, IsStart);
}
uint32_t LuaCallCoreUtil::CreateScreenEffect(const std::string& effectName, Transform* parent) {
    return Effects()->CreateScreenEffect(effectName, parent);
}
void LuaCallCoreUtil::DeleteEffect(uint32_t effectId) {
    Effects()->DeleteEffect(effectId);
}
void LuaCallCoreUtil::SetEffectInstancePlayDead(uint32_t effectId) {
    Effects()->SetEffectInstancePlayDead(effectId);
}
void LuaCallCoreUtil::RestartEffect(uint32_t effectId) {
    Effects()->RestartEffect(effectId);
}
void LuaCallCoreUtil::ClearAllEffect() {
    Effects()->ClearAllEffect();
}
void LuaCallCoreUtil::SetRotateCamView(bool value) {
    Effects()->SetRotateCamView(value);
}
void LuaCallCoreUtil::SetEffectRenderMaskRange(uint32_t effectID, float minx, float miny, float maxx,
                                               float maxy) {
    Effects()->SetEffectRenderMaskRange(effectID, minx, miny, maxx, maxy);
}
// Null when no live effect has the id. Keep the id rather than this pointer across calls, as the
// steering operations do, since the effect may be deleted in between.
EffectBase* LuaCallCoreUtil::GetEffectBase(uint32_t effectID) {
    return Effects()->GetEffectBase(effectID);
}
bool LuaCallCoreUtil::HasEffect(uint32_t effectID) {
    return Effects()->GetEffectBase(effectID) != nullptr;
}
int32_t LuaCallCoreUtil::GetEffectResourceType(uint32_t id, int32_t index) {
    return Effects()->GetEffectResourceType(id, index);
}
// Goes to the skill serializer, not to the effect manager, and is not checked against the live
// effects.
void LuaCallCoreUtil::SetTraceEffectID(uint32_t effectID) {
    SkillSerializer::Instance()->SetTargetEffect(effectID);
}

// The result has three forms: no list at all for an empty name, five empty entries when the effect
// file does not compile, and otherwise five entries of which some may be empty. Callers must test
// the list first and then each entry.
std::optional<std::vector<std::optional<std::string>>> LuaCallCoreUtil::GetPreLoadEffectPath(
    const std::string& filename) {
    if (filename.empty()) return std::nullopt;
    // The main model and at most four instance sections: an effect file allows no more.
    std::vector<std::optional<std::string>> paths(5);
    std::shared_ptr<const EFFECT_COMPLIED> record;
    // The compile finishes within this call and hands back the record through the second argument.
    // Both the answer and the pointer are tested, since the record is dereferenced right below.
    if (!Effects()->CompileImmediate(CEffectManager::EffectConfigName(filename), record) || !record)
        return paths;
    paths[0] = ModelFile(record->strModelPath);
    // Instance i goes to slot i + 1 because slot 0 holds the main model. Slots keep their meaning
    // when a section is missing: with only instances 0 and 2 present, slots 1 and 3 are filled at
    // most, and 2 and 4 stay empty.
    for (int i = 0; i < 4; ++i)
        if (const EFFECT_INSTANCE_COMPILED* inst = record->Instance(i))
            paths[i + 1] = ModelFile(inst->strInstModelPath);
    return paths;
}

}  // namespace Saroq
