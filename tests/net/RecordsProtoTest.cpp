// The protocol-buffers model: encodings byte for byte, presence, extra fields, the decoding
// error rules of Tool, the receive-thread decoder and the descriptor set for the scripts.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <gtest/gtest.h>

#include "core/Tool.h"
#include "lua/LuaEnv.h"
#include "lua/LuaFunction.h"
#include "lua/LuaModules.h"
#include "net/MsgSkillRecords.h"
#include "net/ProjectModel.h"
#include "net/ProjectModelLua.h"
#include "net/ReadSteamBuff.h"
#include "net/enumProtocalCommand.h"
#include "net/proto/LoginMessage.pb.h"
#include "net/proto/PlayerExtraData.pb.h"
#include "net/proto/SkillMsg.pb.h"

namespace {

using B = std::vector<uint8_t>;
using SkillMsg::SSkillReply;

template <class T>
std::unique_ptr<T> Decode(const B& b) {
    return Tool::ProtoBuf_Deserialize<T>(&b);
}

TEST(RecordsProto, SkillReplyEncodings) {
    SSkillReply r;
    r.set_uskillid(5);
    EXPECT_EQ(Tool::ProtoBuf_Serializer(r), (B{0x08, 0x05}));
    auto back = Decode<SSkillReply>({0x08, 0x05});
    EXPECT_EQ(back->uskillid(), 5u);
    EXPECT_EQ(back->uskilllevel(), 0u);
    EXPECT_FALSE(back->has_uskilllevel());
    EXPECT_EQ(back->vtargetpeople_size(), 0);

    SSkillReply neg;
    neg.set_nskillposx(-1);
    EXPECT_EQ(Tool::ProtoBuf_Serializer(neg),
              (B{0x20, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}));
    SSkillReply half;
    half.set_fstartpercent(0.5f);
    EXPECT_EQ(Tool::ProtoBuf_Serializer(half), (B{0x8D, 0x01, 0x00, 0x00, 0x00, 0x3F}));
    SSkillReply target;
    target.add_vtargetpeople()->set_uplayerid(7);
    EXPECT_EQ(Tool::ProtoBuf_Serializer(target), (B{0x5A, 0x02, 0x08, 0x07}));
}

TEST(RecordsProto, ExtraFieldsSurviveAndPresenceDecides) {
    // Field 9 of a skill reply and field 4 of a status notice are kept and written after the
    // known fields.
    auto reply = Decode<SSkillReply>({0x48, 0x2A, 0x08, 0x05});
    EXPECT_EQ(reply->uskillid(), 5u);
    EXPECT_EQ(Tool::ProtoBuf_Serializer(*reply), (B{0x08, 0x05, 0x48, 0x2A}));
    auto notice = Decode<SkillMsg::SStatusNotice>({0x20, 0x03, 0x28, 0x09});
    EXPECT_EQ(notice->ustatus(), 9u);
    EXPECT_EQ(Tool::ProtoBuf_Serializer(*notice), (B{0x28, 0x09, 0x20, 0x03}));

    // Set to 0 or the empty text is still written; unset is not.
    LoginMessage::Sc2gReqClientLogin login;
    login.set_nthirdtype(0);
    login.set_strname("");
    EXPECT_EQ(Tool::ProtoBuf_Serializer(login), (B{0x0A, 0x00, 0x20, 0x00}));
    login.clear_strname();
    EXPECT_EQ(Tool::ProtoBuf_Serializer(login), (B{0x20, 0x00}));
    EXPECT_EQ(login.strpassword(), "");

    auto empty = Decode<SkillMsg::SSkillPreFire>({});
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->has_uskillid());
    EXPECT_EQ(empty->ByteSizeLong(), 0u);
}

TEST(RecordsProto, IntegersTakeFixedWidthEncodings) {
    // uSkillID (field 1) as fixed32 and uSkillLevel (2) as fixed64.
    auto r = Decode<SSkillReply>({0x0D, 0x07, 0x00, 0x00, 0x00, 0x11, 0x03, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(r->uskillid(), 7u);
    EXPECT_EQ(r->uskilllevel(), 3u);
    EXPECT_EQ(Tool::ProtoBuf_Serializer(*r), (B{0x08, 0x07, 0x10, 0x03}));
    // ... also inside a nested target.
    auto t = Decode<SSkillReply>({0x5A, 0x05, 0x0D, 0x09, 0x00, 0x00, 0x00});
    ASSERT_EQ(t->vtargetpeople_size(), 1);
    EXPECT_EQ(t->vtargetpeople(0).uplayerid(), 9u);
}

TEST(RecordsProto, DecodingErrors) {
    const B bad[] = {
        {0x00, 0x01},        // field number 0
        {0x08},              // data ends inside a field
        {0x5A, 0x05, 0x08},  // nested record runs past the end
        {0x0C},              // end of group outside a group
        {0x0A, 0x01, 0x05},  // uSkillID as length-delimited: a wire type it cannot take
        {0x5D, 0, 0, 0, 0},  // a nested record as fixed32
        {0x88, 0x01, 0x05},  // fStartPercent (float) as a varint
    };
    for (const B& b : bad) {
        EXPECT_THROW(Decode<SSkillReply>(b), std::runtime_error) << ::testing::PrintToString(b);
        auto safe = Tool::TryProtoBuf_Deserialize<SSkillReply>(&b);
        ASSERT_TRUE(safe);
        EXPECT_EQ(safe->ByteSizeLong(), 0u);  // a new empty record
    }
    EXPECT_EQ(Tool::ProtoBuf_Deserialize<SSkillReply>(static_cast<const B*>(nullptr)), nullptr);
    auto extra = Tool::TryProtoBuf_Deserialize<PlayerExtraData::SExtraData>(static_cast<const B*>(nullptr));
    ASSERT_TRUE(extra);
    EXPECT_EQ(extra->uspiritmax(), 0u);
}

TEST(RecordsProto, ModelKnowsItsTypes) {
    const auto& model = Tool::typeModel();
    EXPECT_EQ(model.Types().size(), 28u);
    for (const char* name :
         {"SkillMsg.SSkillReply", "SkillMsg.SSkillReply.STargetPeople",
          "SkillMsg.SSkillReply.STargetPeople.SPackDamageInfo", "PlayerExtraData.SExtraData",
          "LoginMessage.Sg2cSecretKey", "LoginMessage.Sg2aAckSendDymShop"})
        EXPECT_TRUE(model.Find(name)) << name;
    EXPECT_FALSE(model.Find("LoginMessage.Nothing"));
    google::protobuf::FileDescriptorSet set;
    ASSERT_TRUE(set.ParseFromString(model.DescriptorSet()));
    EXPECT_EQ(set.file_size(), 3);
    EXPECT_EQ(LoginMessage::ea2gLoginTypeNotVornw, 18);
    EXPECT_EQ(LoginMessage::ERR_NEEDBIND_ACCOUNT, 135);
}

TEST(RecordsProto, ReceiveDecoderReadsTheWrappers) {
    SSkillReply reply;
    reply.set_uskillid(42);
    for (int i = 0; i < 5; ++i) reply.add_vtargetpeople()->set_nhurt(-i);
    B payload = Tool::ProtoBuf_Serializer(reply);
    B body = {static_cast<uint8_t>(payload.size()), static_cast<uint8_t>(payload.size() >> 8)};
    body.insert(body.end(), payload.begin(), payload.end());
    ReadSteamBuff reader(MakeBytes(body));
    auto decoded = DecodeBattleProto(MSG_SKILL_S2C_SIMPLE_MONSTER_SKILLREPLY, reader);
    auto* r = dynamic_cast<SSkillReply*>(decoded.get());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->uskillid(), 42u);
    EXPECT_EQ(r->vtargetpeople(4).nhurt(), -4);

    B pre = {0x02, 0x08, 0x03};
    ReadSteamBuff preReader(MakeBytes(pre));
    auto p = DecodeBattleProto(MSG_SKILL_S2C_PREFIRE, preReader);
    ASSERT_TRUE(dynamic_cast<SkillMsg::SSkillPreFire*>(p.get()));
    // An absent payload gives none; an undecodable one is a receive failure.
    ReadSteamBuff zero(MakeBytes(B{0x00}));
    EXPECT_EQ(DecodeBattleProto(MSG_SKILL_NOTIFYSTATUS, zero), nullptr);
    ReadSteamBuff broken(MakeBytes(B{0x01, 0x08}));
    EXPECT_THROW(DecodeBattleProto(MSG_SKILL_NOTIFYSTATUS, broken), std::runtime_error);
}

}  // namespace

namespace {

// The model's descriptor set loads into the scripts' "pb" module, which then reads what the
// native side encoded.
TEST(RecordsProto, DescriptorSetFeedsThePbModule) {
    LuaEnv env;
    LuaRegisterBuiltinModules(env);
    ASSERT_TRUE(LoadProjectModelIntoPb(env));
    SSkillReply reply;
    reply.set_uskillid(77);
    reply.add_vtargetpeople()->set_nhurt(-5);
    B bytes = Tool::ProtoBuf_Serializer(reply);
    lua_pushlstring(env.L(), reinterpret_cast<const char*>(bytes.data()), bytes.size());
    lua_setglobal(env.L(), "reply");
    EXPECT_EQ(env.DoStringResult<int>("local pb = require('pb');"
                                      "local r = pb.decode('SkillMsg.SSkillReply', reply);"
                                      "return r.uSkillID * 1000 + (-r.vTargetPeople[1].nHurt)"),
              77005);
    LuaEnv bare;  // no "pb" module registered: a logged failure, the stack left as it was
    EXPECT_FALSE(LoadProjectModelIntoPb(bare));
    EXPECT_EQ(lua_gettop(bare.L()), 0);
}

}  // namespace
