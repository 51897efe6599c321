/*
 * Turns the battle server's skill messages into changes on the client's units. addObsever ties
 * message ids to handlers; a handler that reads a record checks that it is there, either as a
 * decoded protobuf object attached to the buffer or as enough raw bytes in the body, and, where
 * one is involved, finds the unit by id. Replies and pre-fires then go on to SkillSerializer,
 * damage goes to the Lua scripts, and cuts, board entries, summoner choices and decorations are
 * applied to the units here. SkillApply runs the other way and sends the main role's request.
 */
#include "battle/BattleCommonSkillManager.h"

#include <memory>

#include "battle/AssaultMgr.h"
#include "battle/VGamePlayerMoveCtrl.h"
#include "core/CSharpCallLuaUtil.h"
#include "core/DataConfigManager.h"
#include "core/Logger.h"
#include "core/TimeManager.h"
#include "effects/CEffectManager.h"
#include "effects/EffectBase.h"
#include "net/ByteStreamBuff.h"
#include "net/GameSocketManager.h"
#include "net/MsgBattleRecords.h"
#include "net/MsgSkillRecords.h"
#include "net/ReadSteamBuff.h"
#include "net/WriteSteamBuff.h"
#include "net/enumProtocalCommand.h"
#include "net/proto/SkillMsg.pb.h"
#include "units/CActionQueue.h"
#include "units/ClientCharacterManager.h"
#include "units/ClientFighter.h"
#include "units/ClientMonster.h"
#include "units/ClientPlayer.h"
#include "units/ClientRole.h"
#include "units/PlayerStatusMgr.h"
#include "units/SPlayerStatusDataOfClient.h"
#include "units/SkillSerializer.h"

namespace Saroq {

namespace {

using LuaId = eGameLUAInteractionType;

ClientCharacter* UnitOf(uint32_t id) {
    return ClientCharacterManager::Instance()->GetClientCharacter(id);
}

// Gives 0 while there is no main role, so callers can compare ids without a null test; a nonzero
// id then matches nothing.
uint32_t MainRoleID() {
    ClientRole* role = ClientCharacterManager::Instance()->GetMainRole();
    return role ? role->ID() : 0;
}

// Whether `size` more bytes are left in the body; a shorter body is logged once per message.
bool Fits(ByteStreamBuff& buffer, int32_t size, const char* what) {
    auto* reader = dynamic_cast<ReadSteamBuff*>(&buffer);
    if (reader == nullptr) return false;
    // What is left is the data count minus the read position: with 20 bytes and the position at
    // 12, a size of 8 passes and 9 fails.
    if (reader->GetDataCount() - reader->ReadPosition() >= size) return true;
    Logger::LogError("BattleCommonSkillManager: {0} record cut short ({1} of {2} bytes), ignored", what,
                     reader->GetDataCount() - reader->ReadPosition(), size);
    return false;
}

// Wire sizes of the fixed records read here.
constexpr int32_t kCutOffSize = 2 + 1 + 4 + 4;
// These sizes must equal what the matching message's read takes from the body; a value too small
// would let a short body through Fits.
constexpr int32_t kPreFireBreakSize = 2;
constexpr int32_t kMonsterPreFireSize = 2;
constexpr int32_t kShowDamageSize = 4 + 1 + 4 + 2 + 1 + 4 + 4;
constexpr int32_t kChoiceSummonerSize = 4 + 2 + 2;
constexpr int32_t kDecorationSize = 4 + 1 + 1;
// A board entry: two texts (each a 2-byte count, then that many bytes), then the fixed fields.
constexpr int64_t kBattleInfoFixedSize = 4 + 2 * 3 + 4 * 6 + 2 * 2 + 2 * 8 * 2 + 2 + 2 + 4;
// Comes to 48 bytes, once after the 64 entries. With the 78 fixed bytes and two empty texts an
// entry takes at least 82, so the smallest board that passes is 64 * 82 + 48 = 5296 bytes.
constexpr int64_t kBattleInfoTailSize = 2 * 8 + 4 * 8;  // side kills and battle scores
constexpr int32_t kColdDownSize = 4 + 1 + 1;

// Whether the whole board is left in the body: its entries' texts make its size vary. A shorter
// body is logged once.
bool BoardFits(ByteStreamBuff& buffer) {
    auto* reader = dynamic_cast<ReadSteamBuff*>(&buffer);
    if (reader == nullptr) return false;
    const BytesPtr bytes = reader->ToArray();
    const int64_t end = reader->GetDataCount();
    // Only this local offset moves during the walk; the reader stays where it is, so the message
    // can be read from its start afterwards.
    int64_t at = reader->ReadPosition();
    // A count the reader would refuse (0 or less) reads no text bytes.
    auto text = [&] {
        if (end - at < 2) return false;
        // The count is stored low byte first and taken as signed: bytes 0x2C 0x01 give 300, 0xFF
        // 0xFF gives -1.
        const auto n = static_cast<int16_t>((*bytes)[at] | ((*bytes)[at + 1] << 8));
        at += 2;
        if (n <= 0) return true;
        if (end - at < n) return false;
        at += n;
        return true;
    };
    // A null array must stop everything here, because text() indexes the bytes without a test;
    // with the flag false the loop never calls it.
    bool fits = bytes != nullptr;
    for (int i = 0; fits && i < 64; ++i) {
        // The texts are walked first because their lengths decide where the fixed part begins:
        // counts of 5 and 0 take 9 bytes, and with the 78 fixed ones the entry takes 87.
        fits = text() && text() && end - at >= kBattleInfoFixedSize;
        at += kBattleInfoFixedSize;
    }
    fits = fits && end - at >= kBattleInfoTailSize;
    if (!fits)
        Logger::LogError("BattleCommonSkillManager: battle board record cut short ({0} bytes), ignored",
                         end - reader->ReadPosition());
    return fits;
}

// The decoded record attached to a buffer; a frame whose wrapper was cut short or empty carries
// none, which is logged once.
template <class Record>
std::shared_ptr<Record> Attached(ByteStreamBuff& buffer, const char* what) {
    if (buffer.protodata == nullptr) {
        Logger::LogError("BattleCommonSkillManager: {0} of {1} carries no record, ignored", what,
                         buffer.GetID());
        return nullptr;
    }
    // The result shares the buffer's record instead of copying it, so a caller that sets a field
    // changes the attached record itself. A record of another class gives null without a log, and
    // callers have to test for it.
    return std::dynamic_pointer_cast<Record>(buffer.protodata);
}

// A fixed-width name field up to its first zero byte.
std::string Trimmed(const std::string& s) {
    // Without a zero byte find gives npos and substr keeps the whole text; a field that begins
    // with one gives an empty name.
    return s.substr(0, s.find('\0'));
}

}  // namespace

BattleCommonSkillManager::BattleCommonSkillManager() {
    if (s_patch.IsPatched(kctor)) [[unlikely]]
        s_patch.Call(kctor, this);
}

void BattleCommonSkillManager::addObsever() {
    PATCH_SLOT(kaddObsever);
    SignleBase::addObsever();
    using H = Callback_NetMessage_Handle;
    using S = BattleCommonSkillManager;
    AddMsg(MSG_EQUIP_SKILL_APPLY_RESULT, H(this, &S::CallBack_EquipSkillResult), 0, 1);
    AddMsg(MSG_SKILL_REPLY, H(this, &S::CallBack_SkillReply), 0, 1);
    AddMsg(MSG_SKILL_NOTIFYCOLDDOWNSTATE, H(this, &S::CallBack_NotifyColdDownState), 0, 1);
    AddMsg(MSG_SKILL_NOTIFYSTATUS, H(this, &S::CallBack_NotifyStatus), 0, 1);
    AddMsg(MSG_SKILL_CUT, H(this, &S::CallBack_SkillCut), 0, 1);
    AddMsg(MSG_SKILL_S2C_PREFIRE, H(this, &S::CallBack_SkillPreFire), 0, 1);
    AddMsg(MSG_SKILL_S2C_PREFIRE_BREAK, H(this, &S::CallBack_SkillPreFireBreak), 0, 1);
    AddMsg(MSG_SKILL_S2C_ADD_PARAMETER, H(this, &S::CallBack_AddParameter), 0, 1);
    AddMsg(MSG_SKILL_S2C_DEL_PARAMETER, H(this, &S::CallBack_DelParameter), 0, 1);
    AddMsg(MSG_SKILL_S2C_CLEAN_PARAMETER, H(this, &S::CallBack_CleanParameter), 0, 1);
    AddMsg(MSG_SKILL_S2C_NOTIFY_SUMMONER_SKILL, H(this, &S::CallBack_NotifySummonerSkill), 0, 1);
    AddMsg(MSG_SKILL_S2C_SIMPLE_MONSTER_PREFIRE, H(this, &S::CallBack_MonsterSkillPreFire), 0, 1);
    AddMsg(MSG_SKILL_S2C_SIMPLE_MONSTER_SKILLREPLY, H(this, &S::CallBack_MonsterSkillReply), 0, 1);
    AddMsg(MSG_SKILL_S2C_SHOWDAMAGE, H(this, &S::CallBack_ShowDamage), 0, 1);
    AddMsg(MSG_SKILL_S2C_SYNCSKILL, H(this, &S::CallBack_SyncSkill), 0, 1);
    AddMsg(MSG_S2C_NOTIFY_ATHBATTLEINFO, H(this, &S::CallBack_NotifyAthBattleInfo), 0, 1);
    AddMsg(MSG_S2C_CHOICE_SUMMONER_SKILL, H(this, &S::CallBack_ChoiceSummonerSkillAck), 0, 1);
    AddMsg(MSG_S2C_CHANGEDECORATION_VIEW, H(this, &S::CallBack_ChangeDecorationView), 0, 1);
    Bind();
}

// ---- empty hooks: the server's notices that change nothing on this client ----

void BattleCommonSkillManager::CallBack_EquipSkillResult(ByteStreamBuff*) {
    // No code follows the slot, here and in the hooks below, so only a patch placed in the slot
    // can give the message an effect.
    PATCH_SLOT(kCallBack_EquipSkillResult);
}
void BattleCommonSkillManager::CallBack_AddParameter(ByteStreamBuff*) {
    PATCH_SLOT(kCallBack_AddParameter);
}
void BattleCommonSkillManager::CallBack_DelParameter(ByteStreamBuff*) {
    PATCH_SLOT(kCallBack_DelParameter);
}
void BattleCommonSkillManager::CallBack_CleanParameter(ByteStreamBuff*) {
    PATCH_SLOT(kCallBack_CleanParameter);
}
void BattleCommonSkillManager::CallBack_NotifySummonerSkill(ByteStreamBuff*) {
    PATCH_SLOT(kCallBack_NotifySummonerSkill);
}
void BattleCommonSkillManager::CallBack_SyncSkill(ByteStreamBuff*) {
    PATCH_SLOT(kCallBack_SyncSkill);
}
void BattleCommonSkillManager::CallBack_SkillLearnAck(ByteStreamBuff*) {
    PATCH_SLOT(kCallBack_SkillLearnAck);
}
void BattleCommonSkillManager::CallBack_SkillStartCD(ByteStreamBuff*) {
    PATCH_SLOT(kCallBack_SkillStartCD);
}
void BattleCommonSkillManager::CallBack_SkillUpdateCD(ByteStreamBuff*) {
    PATCH_SLOT(kCallBack_SkillUpdateCD);
}

void BattleCommonSkillManager::CallBack_NotifyColdDownState(ByteStreamBuff* buffer) {
    // The slot comes before the null test, so its argument must cope with a null buffer itself; 0
    // stands in for the id then. The handlers below that read the buffer do the same.
    PATCH_SLOT(kCallBack_NotifyColdDownState, buffer ? buffer->globalID : 0u);
    if (buffer == nullptr || !Fits(*buffer, kColdDownSize, "cool-down")) return;
    MsgSkillNotifyColdDownState msg;
    msg.ReadFromByteStreamBuff(*buffer);
}

// ---- skills ----

void BattleCommonSkillManager::CallBack_SkillReply(ByteStreamBuff* buffer) {
    PATCH_SLOT(kCallBack_SkillReply, buffer ? buffer->globalID : 0u);
    if (buffer == nullptr) return;
    auto reply = Attached<SkillMsg::SSkillReply>(*buffer, "skill reply");
    if (reply == nullptr) return;
    // The attacker is the buffer's ID, not what the record says; it must be set before the
    // sequencer and the main-role test below read it.
    reply->set_uattackerid(buffer->GetID());
    // A refused skill changes nothing on the client.
    if (reply->uerrorinf() != 0) return;
    // This is the sequencer's method, given the shared record; the method of the same name in this
    // class applies a reply at once and is not used here.
    SkillSerializer::Instance()->SerializerSkillMsg(reply);
    if (reply->uattackerid() == MainRoleID())
        CSharpCallLuaUtil::CallLuaFuncation(LuaId::ePlayerSkillReply, reply->uskillid());
}

void BattleCommonSkillManager::CallBack_MonsterSkillReply(ByteStreamBuff* buffer) {
    PATCH_SLOT(kCallBack_MonsterSkillReply, buffer ? buffer->globalID : 0u);
    if (buffer == nullptr) return;
    auto* monster = dynamic_cast<ClientMonster*>(UnitOf(buffer->GetID()));
    if (monster == nullptr) return;
    // A missing record ends the handler quietly; only a record of another class leads to the
    // second decoding below.
    if (buffer->protodata == nullptr) return;
    auto reply = std::dynamic_pointer_cast<SkillMsg::SSkillReply>(buffer->protodata);
    if (reply == nullptr) {
        // Another record is attached: the body's own wrapper holds the reply.
        MsgSkillReply wrapper;
        wrapper.ReadFromByteStreamBuff(*buffer);
        reply = std::make_shared<SkillMsg::SSkillReply>();
        if (!wrapper.szBuffer ||
            !reply->ParseFromArray(wrapper.szBuffer->data(), static_cast<int>(wrapper.szBuffer->size()))) {
            Logger::LogError("BattleCommonSkillManager: monster skill reply of {0} does not decode, ignored",
                             buffer->GetID());
            return;
        }
    }
    reply->set_uattackerid(buffer->GetID());
    // Whatever skill id the record holds is replaced by the monster's common attack, and this has
    // to happen before the sequencer gets the reply.
    reply->set_uskillid(monster->GetCommonAttackSkillID());
    SkillSerializer::Instance()->SerializerSkillMsg(reply);
}

void BattleCommonSkillManager::CallBack_SkillPreFire(ByteStreamBuff* buffer) {
    PATCH_SLOT(kCallBack_SkillPreFire, buffer ? buffer->globalID : 0u);
    if (buffer == nullptr) return;
    const uint32_t id = buffer->GetID();
    if (dynamic_cast<ClientFighter*>(UnitOf(id)) == nullptr) return;
    auto fire = Attached<SkillMsg::SSkillPreFire>(*buffer, "pre-fire");
    if (fire == nullptr) return;
    // The record's y field is the x direction and its x field the y direction.
    SkillSerializer::Instance()->SkillPreFire(id, fire->uskillid(), fire->uskilllevel(),
                                              fire->uchangedir() > 0, static_cast<int32_t>(fire->udiry()),
                                              static_cast<int32_t>(fire->udirx()), fire->utargetid());
}

void BattleCommonSkillManager::CallBack_MonsterSkillPreFire(ByteStreamBuff* buffer) {
    PATCH_SLOT(kCallBack_MonsterSkillPreFire, buffer ? buffer->globalID : 0u);
    if (buffer == nullptr) return;
    const uint32_t id = buffer->GetID();
    auto* monster = dynamic_cast<ClientMonster*>(UnitOf(id));
    if (monster == nullptr || !Fits(*buffer, kMonsterPreFireSize, "monster pre-fire")) return;
    MsgSimpleMonsterPreFire msg;
    msg.ReadFromByteStreamBuff(*buffer);
    // Only the direction comes from the record, with its y passed first as in
    // CallBack_SkillPreFire. The rest is fixed: the monster's common attack, level 1, direction
    // change on, target id 0.
    SkillSerializer::Instance()->SkillPreFire(id, monster->GetCommonAttackSkillID(), 1, true, msg.nDirY,
                                              msg.nDirX, 0);
}

void BattleCommonSkillManager::CallBack_SkillPreFireBreak(ByteStreamBuff* buffer) {
    PATCH_SLOT(kCallBack_SkillPreFireBreak, buffer ? buffer->globalID : 0u);
    if (buffer == nullptr) return;
    const uint32_t id = buffer->GetID();
    if (dynamic_cast<ClientFighter*>(UnitOf(id)) == nullptr) return;
    if (!Fits(*buffer, kPreFireBreakSize, "pre-fire break")) return;
    MsgSkillPreFireBreak msg;
    msg.ReadFromByteStreamBuff(*buffer);
    SkillSerializer::Instance()->BreakSkillPreFire(id, msg._skillid);
}

void BattleCommonSkillManager::CallBack_SkillCut(ByteStreamBuff* buffer) {
    PATCH_SLOT(kCallBack_SkillCut, buffer ? buffer->globalID : 0u);
    if (buffer == nullptr || !Fits(*buffer, kCutOffSize, "skill cut")) return;
    MsgSkillCutOff msg;
    msg.ReadFromByteStreamBuff(*buffer);
    const uint32_t id = buffer->GetID();
    // The id is that of the unit whose skill is cut. The steps in this block need a ClientFighter;
    // the attacker's part further down runs even when there is none.
    if (auto* fighter = dynamic_cast<ClientFighter*>(UnitOf(id))) {
        CEffectManager* effects = CEffectManager::Instance();
        const uint32_t prefire = fighter->GetPrefireID();
        // The effect goes only if it belongs to the cut skill: when skill 12 is cut while the
        // pre-fire effect is for skill 15, both the effect and the stored id stay.
        if (EffectBase* effect = prefire ? effects->GetEffectBase(prefire) : nullptr;
            effect != nullptr && effect->getSkillID() == msg.usSkillID) {
            effects->DeleteEffect(prefire);
            // Cleared together with the effect, so that a later cut does not look up an effect
            // already deleted.
            fighter->SetPrefireID(0);
        }
        CSharpCallLuaUtil::CallLuaFuncation(LuaId::ePlayerOnCutSkill, fighter->ID());
        if (CActionQueue* queue = fighter->GetActionQueue()) queue->RemoveAction(msg.usSkillID);
        VGamePlayerMoveCtrl* ctrl = fighter->GetMoveCtrl();
        if (ctrl != nullptr && ctrl->IsAssaultMoving() && !fighter->IsDead()) {
            AssaultMgr* dash = ctrl->GetAssaultMgr();
            if (dash != nullptr && dash->getSkillID() == msg.usSkillID) {
                dash->cut();
                // A killed unit keeps its dashing flag: its death handling ends the move.
                if (msg.ucReason != eCut_BeKilled) {
                    ctrl->SetIsAssaultMoving(false);
                    ctrl->StopMove(fighter);
                }
            }
        }
    }
    // An attack id of 0 means there is no attacker to update. Otherwise the queue changed is the
    // attacker's, and the cut unit is the target taken out of it.
    if (msg.uAttackID != 0) {
        if (ClientCharacter* attacker = UnitOf(msg.uAttackID))
            if (CActionQueue* queue = attacker->GetActionQueue()) queue->RemoveSkillTarget(msg.usSkillID, id);
    }
}

void BattleCommonSkillManager::CallBack_ShowDamage(ByteStreamBuff* buffer) {
    PATCH_SLOT(kCallBack_ShowDamage, buffer ? buffer->globalID : 0u);
    if (buffer == nullptr || !Fits(*buffer, kShowDamageSize, "damage")) return;
    MsgShowDamage msg;
    msg.ReadFromByteStreamBuff(*buffer);
    // The script gets these by position: seven values here, while SerializerSkillMsg sends the
    // same event with six, without the damage type.
    CSharpCallLuaUtil::CallLuaFuncation(LuaId::eShowHurt, msg.ID, msg.uiTargetID, msg.uiSkillID,
                                        msg.uiSkillLevel, msg.iDamange, msg.uiEffectFlag, msg.uiDamangeType);
}

void BattleCommonSkillManager::SerializerSkillMsg(const SkillMsg::SSkillReply& reply) {
    PATCH_SLOT(kSerializerSkillMsg, &reply);
    const uint32_t mainRole = MainRoleID();
    for (const auto& entry : reply.vtargetpeople()) {
        if (entry.ueffectflag() & MsgSkillReply::eEffect_FlipSender) continue;
        if (ClientCharacter* target = UnitOf(entry.uplayerid())) {
            // Zero leaves the value alone, for mana as well, so this method never sets a unit's
            // points to 0.
            if (entry.ncurhp() != 0) target->SetAttribute(CharAttr_HP, static_cast<float>(entry.ncurhp()));
            if (entry.ncurmp() != 0) target->SetAttribute(CharAttr_MP, static_cast<float>(entry.ncurmp()));
        }
        // Does not depend on the unit being found. Only hits given or taken by the main role are
        // shown: with main role 7, a hit of 50 from 7 on 9 is reported, one from 8 on 9 is not.
        if ((entry.uplayerid() == mainRole || reply.uattackerid() == mainRole) && entry.nhurt() != 0)
            CSharpCallLuaUtil::CallLuaFuncation(LuaId::eShowHurt, reply.uattackerid(), entry.uplayerid(),
                                                reply.uskillid(), reply.uskilllevel(), entry.nhurt(),
                                                entry.ueffectflag());
    }
    // Comes after the targets, so if the attacker is also one of them, its nonzero totals from the
    // reply itself are the ones that stay.
    if (ClientCharacter* attacker = UnitOf(reply.uattackerid())) {
        if (reply.nattackercurhp() != 0)
            attacker->SetAttribute(CharAttr_HP, static_cast<float>(reply.nattackercurhp()));
        if (reply.nattackercurmp() != 0)
            attacker->SetAttribute(CharAttr_MP, static_cast<float>(reply.nattackercurmp()));
    }
}

void BattleCommonSkillManager::SkillApply(uint32_t targetid, int32_t nFinalSkillID, float targetx,
                                          float targety, float dirx, float diry) {
    PATCH_SLOT(kSkillApply, targetid, nFinalSkillID, targetx, targety, dirx, diry);
    ClientRole* role = ClientCharacterManager::Instance()->GetMainRole();
    if (role == nullptr) return;
    // The fields carry no tags, so their order and widths are the format. Each pair goes out with
    // y, or z for the position, ahead of x.
    WriteSteamBuff* b = ByteStreamBuff::CreateByteStreamBuff(MSG_SKILL_APPLY);
    b->SetID(role->ID());
    b->Write_uInt(role->ID());
    b->Write_uInt(0xFFFFFFFFu);  // the server picks the target
    // Only 16 bits are sent, so the id must lie in 0 to 65535; 70000 would go out as 4464.
    b->Write_uShort(static_cast<uint16_t>(nFinalSkillID));
    b->Write_Float(targety);
    b->Write_Float(targetx);
    b->Write_Float(diry);
    b->Write_Float(dirx);
    const Vector3& pos = role->GetPosition();
    b->Write_Float(pos.z);
    b->Write_Float(pos.x);
    b->Write_uInt(TimeManager::Instance()->GetServerTimeMillisU32());
    GameSocketManager::Instance()->SendMsgDataToBattle(b);
}

// ---- the athletic board, summoner skills, decorations ----

void BattleCommonSkillManager::CallBack_NotifyAthBattleInfo(ByteStreamBuff* buffer) {
    PATCH_SLOT(kCallBack_NotifyAthBattleInfo, buffer ? buffer->globalID : 0u);
    // The whole board is measured before any entry is read, so a short body changes no unit at all
    // instead of some of them.
    if (buffer == nullptr || !BoardFits(*buffer)) return;
    auto msg = std::make_unique<MsgS2CNotifyAthBattleInfo>();
    msg->ReadFromByteStreamBuff(*buffer);
    for (const auto& row : msg->m_info) {
        for (const sBattleInfo& e : row) {
            if (e._uPlayerID == 0) continue;
            ClientCharacter* unit = UnitOf(e._uPlayerID);
            if (unit == nullptr) continue;
            unit->SetName(Trimmed(e._szName));
            // What an entry changes depends on the unit's class: the name goes to any unit, hero
            // and skin only to a ClientPlayer, summoner skills only to a ClientRole.
            if (auto* player = dynamic_cast<ClientPlayer*>(unit)) player->Transform(e._HeroID, e._SkinID);
            if (auto* role = dynamic_cast<ClientRole*>(unit))
                role->SetSummonerSkill(e._uSummonSkillID[0], e._uSummonSkillID[1]);
        }
    }
}

void BattleCommonSkillManager::CallBack_ChoiceSummonerSkillAck(ByteStreamBuff* buffer) {
    PATCH_SLOT(kCallBack_ChoiceSummonerSkillAck, buffer ? buffer->globalID : 0u);
    if (buffer == nullptr || !Fits(*buffer, kChoiceSummonerSize, "summoner skill choice")) return;
    MsgS2CChoiceSummonerSkill msg;
    msg.ReadFromByteStreamBuff(*buffer);
    ClientRole* role = ClientCharacterManager::Instance()->GetMainRole();
    // The message names a player, and a choice for anyone but the main role is dropped.
    if (role != nullptr && msg.unPlayerID == role->ID())
        role->SetSummonerSkill(msg.arraySummonerSkillID[0], msg.arraySummonerSkillID[1]);
}

void BattleCommonSkillManager::CallBack_ChangeDecorationView(ByteStreamBuff* buffer) {
    PATCH_SLOT(kCallBack_ChangeDecorationView, buffer ? buffer->globalID : 0u);
    if (buffer == nullptr || !Fits(*buffer, kDecorationSize, "decoration view")) return;
    MsgChangeDecorationView msg;
    msg.ReadFromByteStreamBuff(*buffer);
    if (ClientCharacter* unit = UnitOf(msg.uPlayerIndex))
        unit->SetDecorationView(msg.uDecorationIndex, msg.bShow);
}

}  // namespace Saroq
