/*
 * Gives scripts access to the skill and status message manager and to the notice record it takes.
 * A script makes a notice with New, fills its properties and passes it with a target to
 * NotifyStatus on the object that Instance returns. The method lambdas forward to the manager and
 * hold no state of their own.
 */
#include "battle/SkillHandlerBindings.h"

#include <memory>

#include "battle/BattleCommonSkillManager.h"
#include "lua/LuaClass.h"
#include "lua/LuaEnv.h"
#include "net/ByteStreamBuff.h"
#include "net/proto/SkillMsg.pb.h"

namespace SkillHandlerBindings {

void Bind(LuaEnv& env) {
    using N = SkillMsg::SStatusNotice;
    // The quoted names are what scripts use, while the accessors beside them are the generated
    // protobuf ones. Renaming a C++ member therefore leaves scripts working as long as its string
    // stays the same.
    LuaClass<N>(env, "SkillMsg.SStatusNotice")
        .Static("New", [] { return std::make_unique<N>(); })  // owned by the script's box
        .Property("uSrcPlayerID", &N::usrcplayerid, &N::set_usrcplayerid)
        .Property("uSrcPlayerProfession", &N::usrcplayerprofession, &N::set_usrcplayerprofession)
        .Property("uStatus", &N::ustatus, &N::set_ustatus)
        .Property("uStatusLevel", &N::ustatuslevel, &N::set_ustatuslevel)
        .Property("uStateType", &N::ustatetype, &N::set_ustatetype)
        .Property("uLastTime", &N::ulasttime, &N::set_ulasttime)
        .Property("uOverlap", &N::uoverlap, &N::set_uoverlap)
        .Property("uResistanceType", &N::uresistancetype, &N::set_uresistancetype)
        .Property("uServerTime", &N::uservertime, &N::set_uservertime);

    using M = Saroq::BattleCommonSkillManager;
    LuaClass<M>(env, "Saroq.BattleCommonSkillManager")
        .Static("Instance", [] { return M::Instance(); })
        .Method("StartUp", [](M& m) { m.StartUp(); })
        .Method("NotifyStatus",
                [](M& m, N* notice, uint32_t target) {
                    // The manager takes the notice by reference, so a null one is dropped before
                    // it is dereferenced.
                    if (notice) m.NotifyStatus(*notice, target);
                })
        .Method("NeedRemoveResistanceType",
                [](M& m, int32_t mask, uint32_t flags) { return m.NeedRemoveResistanceType(mask, flags); })
        .Method("SkillApply", [](M& m, uint32_t target, int32_t skill, float tx, float ty, float dx,
                                 float dy) { m.SkillApply(target, skill, tx, ty, dx, dy); })
        .Method("SerializerSkillMsg",
                [](M& m, std::shared_ptr<SkillMsg::SSkillReply> reply) {
                    // Null is dropped here too; the shared pointer keeps the reply alive until the
                    // call returns.
                    if (reply) m.SerializerSkillMsg(*reply);
                })
        .Method("CallBack_ChoiceSummonerSkillAck",
                [](M& m, ByteStreamBuff* b) { m.CallBack_ChoiceSummonerSkillAck(b); })
        .Method("CallBack_ChangeDecorationView",
                [](M& m, ByteStreamBuff* b) { m.CallBack_ChangeDecorationView(b); });
}

}  // namespace SkillHandlerBindings
