// The unit's value report: marks during the frame, one batched script call per frame, and the full
// snapshot when the unit enters sight.
#include <algorithm>

#include "core/CSharpCallLuaUtil.h"
#include "core/LuaUnitPayload.h"
#include "units/ClientCharacter.h"

namespace {

void AddOnce(std::vector<int32_t>& set, int32_t v) {
    if (std::find(set.begin(), set.end(), v) == set.end()) set.push_back(v);
}

}  // namespace

void ClientCharacter::SendValueChangeToLua(ePlayerValuetType valueType, int32_t key) {
    PATCH_SLOT(kSendValueChangeToLua, valueType, key);
    if (!sendValueToLua) return;
    if (valueType == ePlayerValuetType::SetAttribute)
        AddOnce(changeAttributeType, key);
    else
        AddOnce(changePlayerType, static_cast<int32_t>(valueType));
}

void ClientCharacter::FillLuaValues(LuaUnitValues& v, bool scaledSize) {
    v.id = _id;
    v.kind = m_stCharType;
    v.name = _name;
    v.x = _position.x;
    v.y = _position.y;
    v.z = _position.z;
    v.dirX = _dir.x;
    v.dirZ = _dir.z;
    v.profession = m_uProfession;
    v.appearance = GetAppearance();
    v.width = scaledSize ? GetModelWight() : modelWight;
    v.height = scaledSize ? GetModelHight() : modelHight;
    v.monsterType = static_cast<int32_t>(_monsterType);
    v.side = _side;
    v.masterId = m_uMasterID;
    v.propertyBits = _PlayerProperty;
    v.inView = m_bIsInView;
    v.heroLevel = m_ucLevel;
    v.dead = __dead;
    v.scale = m_scale;
    v.moveSpeed = _finalmovespeed;
    v.attributes = &_playerAttribute;
}

void ClientCharacter::UpdateValueChangeToLua() {
    PATCH_SLOT(kUpdateValueChangeToLua);
    if (changePlayerType.empty() && changeAttributeType.empty()) return;
    LuaFunction* f = CSharpCallLuaUtil::GetLuaFunction(eGameLUAInteractionType::eSetPlayerValue);
    if (!f) {
        // Nobody listens: the marks of this frame are dropped rather than piling up.
        changePlayerType.clear();
        changeAttributeType.clear();
        return;
    }
    // The values are pushed before the script runs, so a report the script causes meanwhile (even
    // of this unit) may refill the buffer. The marks being sent move to the send buffers, and the
    // unit collects marks made meanwhile in the emptied ones; the payload clears the send buffers
    // after the call, also when the script raises.
    LuaUnitValues& v = *m_reportValues;
    FillLuaValues(v, false);
    std::vector<int32_t> codes, attributes;
    codes.swap(m_reportCodes);
    attributes.swap(m_reportAttributes);
    codes.swap(changePlayerType);
    attributes.swap(changeAttributeType);
    struct GiveBack {
        ClientCharacter& unit;
        std::vector<int32_t>& codes;
        std::vector<int32_t>& attributes;
        ~GiveBack() {
            codes.clear();
            attributes.clear();
            unit.m_reportCodes.swap(codes);
            unit.m_reportAttributes.swap(attributes);
        }
    } giveBack{*this, codes, attributes};
    LuaUnitPayload::PushValueChange(f, v, codes, attributes);
}

void ClientCharacter::GetLuaParam(int actionType) {
    PATCH_SLOT(kGetLuaParam, actionType);
    changePlayerType.clear();
    changeAttributeType.clear();
    LuaFunction* f = CSharpCallLuaUtil::GetLuaFunction(static_cast<eGameLUAInteractionType>(actionType));
    if (!f) return;
    LuaUnitValues v;
    FillLuaValues(v, true);
    LuaUnitPayload::PushSnapshot(f, v);
}
