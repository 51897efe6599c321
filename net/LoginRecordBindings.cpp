/*
 * Registers four record classes with the script environment, so that scripts can read the
 * enter-world reply and walk down from it to the player, base and other records. Plain values are
 * exposed through member pointers, while byte blocks and nested records go through getters that
 * build a new value at each read. The getters use the aliases declared above them, so the inner
 * records come first in Bind.
 */
#include "net/LoginRecordBindings.h"

#include <memory>
#include <optional>
#include <string>

#include "lua/LuaClass.h"
#include "lua/LuaEnv.h"
#include "net/MsgLoginRecords.h"
#include "net/STRoleRecords.h"

namespace {
// Copies the whole block byte for byte: zero padding stays in the string and no text encoding is
// converted, so a script that wants a display name has to do both itself.
std::optional<std::string> BlockText(const std::optional<Bytes>& block) {
    if (!block) return std::nullopt;
    return std::string(block->begin(), block->end());
}
}  // namespace

namespace LoginRecordBindings {

void Bind(LuaEnv& env) {
    using O = STOtherInfo;
    LuaClass<O>(env, "Saroq.STOtherInfo")
        .ReadOnlyField("m_uGoldDoubleFlag", &O::m_uGoldDoubleFlag)
        .ReadOnlyField("m_uMonthCardLeftDay", &O::m_uMonthCardLeftDay);

    using B = STBaseInfo;
    // The name and the extra data can be absent, which is why they use a getter instead of a plain
    // field.
    LuaClass<B>(env, "Saroq.STBaseInfo")
        .Property("m_szPlayerName", [](B& b) { return BlockText(b.m_szPlayerName); })
        .ReadOnlyField("m_btProfession", &B::m_btProfession)
        .ReadOnlyField("m_uiHeadPic", &B::m_uiHeadPic)
        .ReadOnlyField("m_usPlayerLevel", &B::m_usPlayerLevel)
        .ReadOnlyField("m_uiRank", &B::m_uiRank)
        .ReadOnlyField("m_uiHP", &B::m_uiHP)
        .ReadOnlyField("m_uiMP", &B::m_uiMP)
        .ReadOnlyField("m_uiExp", &B::m_uiExp)
        .ReadOnlyField("m_uiMoney", &B::m_uiMoney)
        .ReadOnlyField("m_iGold", &B::m_iGold)
        .ReadOnlyField("m_uiPoint", &B::m_uiPoint)
        .ReadOnlyField("m_uiKMValues", &B::m_uiKMValues)
        .ReadOnlyField("m_uiRegistTime", &B::m_uiRegistTime)
        .ReadOnlyField("m_uiGuild", &B::m_uiGuild)
        .ReadOnlyField("m_uiSide", &B::m_uiSide)
        .ReadOnlyField("m_uiWorldGUID", &B::m_uiWorldGUID)
        .Property("m_szExtraData", [](B& b) { return BlockText(b.m_szExtraData); })
        .ReadOnlyField("m_uExtraDataSize", &B::m_uExtraDataSize);

    using P = STPlayerInfo;
    // Each read of a nested record allocates a fresh copy held by a unique_ptr, so it does not
    // depend on the lifetime of the outer record. Two reads give two separate objects.
    LuaClass<P>(env, "Saroq.STPlayerInfo")
        .Property("m_BaseInfo", [](P& p) { return std::make_unique<B>(p.m_BaseInfo); })
        .Property("m_OtherInfo", [](P& p) { return std::make_unique<O>(p.m_OtherInfo); })
        .ReadOnlyField("elo", &P::elo)
        .ReadOnlyField("level", &P::level)
        .ReadOnlyField("exp", &P::exp);

    using A = MsgAckEnterWorld;
    // The player record is copied with all it contains, so a script reading several of its values
    // does better to keep the result of one read.
    LuaClass<A>(env, "Saroq.MsgAckEnterWorld")
        .ReadOnlyField("bSuccess", &A::bSuccess)
        .ReadOnlyField("dwPlayerCharacterID", &A::dwPlayerCharacterID)
        .ReadOnlyField("uAccountID", &A::uAccountID)
        .Property("m_PlayerInfo", [](A& a) { return std::make_unique<P>(a.m_PlayerInfo); })
        .ReadOnlyField("uGameGUID", &A::uGameGUID)
        .ReadOnlyField("cTutorialStep", &A::cTutorialStep)
        .ReadOnlyField("bReconnect", &A::bReconnect)
        .ReadOnlyField("bNewChar", &A::bNewChar)
        .ReadOnlyField("usMapID", &A::usMapID)
        .ReadOnlyField("bGoSwitch", &A::bGoSwitch)
        .ReadOnlyField("uAttackTime", &A::uAttackTime)
        .ReadOnlyField("uPlayerStatus", &A::uPlayerStatus)
        .ReadOnlyField("uServerTime", &A::uServerTime);
}

}  // namespace LoginRecordBindings
