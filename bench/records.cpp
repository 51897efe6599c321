// Message records against a memcpy of the same body bytes, measured in the same run:
//   sight snapshot of a monster (1050: base, monster, three statuses)
//   skill reply with five targets (11005: wrapper and its protocol-buffers payload)
// Items per second are records (whole bodies) decoded per second.
#include <benchmark/benchmark.h>

#include <cstring>

#include "core/Tool.h"
#include "net/CSnapShotRecords.h"
#include "net/MsgSkillRecords.h"
#include "net/ReadSteamBuff.h"
#include "net/WriteSteamBuff.h"
#include "net/proto/SkillMsg.pb.h"

namespace {

// Each builder makes one message body, and a pair of benchmarks then takes that body through a
// plain copy and through the decoder. The bodies are built before the timed loops, so encoding is
// never part of a result. The writers and the decoders share no description of the layout: the
// order of the writes here is the layout the reader must expect. One iteration handles one whole
// body, which makes the item rates of a pair directly comparable.
BytesPtr SightBody() {
    WriteSteamBuff* w = WriteSteamBuff::Get();
    CSnapShotBaseData base;
    base.m_uType = eCharType_Monster | eCharType_Fighter;
    base.m_strName = "monster_guard";
    base.m_uPosX = 12000, base.m_uPosY = 8000, base.m_nDirX = 100, base.m_uMoveSpeed = 35;
    base.WriteToByteStreamBuff(*w);
    CSnapShotMonsterData monster;
    monster.m_ucLevel = 12, monster.m_unHP = 5000, monster.m_unHPMax = 6000, monster.m_unMonsterID = 20301;
    monster.WriteToByteStreamBuff(*w);
    // The 16-bit count goes ahead of the entries and must equal the number of ids in the loop
    // below, three here.
    w->AddUInt16(3);
    for (uint32_t id : {1001u, 1002u, 2005u}) {
        w->AddUInt32(id);
        CSnapShotSingleBuf buf;
        buf.ucLevel = 1, buf.uSrcID = 77, buf.uLastTime = 3000, buf.uUiOverlap = 1;
        buf.WriteToByteStreamBuff(*w);
    }
    BytesPtr out = w->ToArray();
    w->Close();
    return out;
}

BytesPtr SkillReplyBody() {
    SkillMsg::SSkillReply reply;
    reply.set_uskillid(30101), reply.set_uskilllevel(3), reply.set_nskillposx(-12500),
        reply.set_nskillposy(40100);
    reply.set_uattackerid(1000001), reply.set_nattackercurhp(3200), reply.set_fstartpercent(0.25f);
    // Five targets with ids 2000000 to 2000004 and hurts -350 to -354, each holding one nested
    // damage entry.
    for (int i = 0; i < 5; ++i) {
        auto* t = reply.add_vtargetpeople();
        t->set_uplayerid(2000000 + i), t->set_nhurt(-350 - i), t->set_ueffectflag(16);
        t->set_nattackposx(-12000 + i), t->set_nattackposy(40000), t->set_ncurhp(800);
        t->add_vpackdamageinfo()->set_nhurt(-350);
    }
    Bytes payload = Tool::ProtoBuf_Serializer(reply);
    // The wrapper is the payload length in two bytes, low byte first: 300 bytes would give 44,
    // then 1. Two bytes can express at most 65535.
    Bytes body = {static_cast<uint8_t>(payload.size()), static_cast<uint8_t>(payload.size() >> 8)};
    body.insert(body.end(), payload.begin(), payload.end());
    return MakeBytes(std::move(body));
}

void Memcpy(benchmark::State& state, const BytesPtr& body) {
    // Allocated once outside the loop, so only the copy is timed.
    Bytes dst(body->size());
    for (auto _ : state) {
        std::memcpy(dst.data(), body->data(), body->size());
        // Nothing reads dst, so without these two barriers the compiler could drop the copy.
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["bytes"] = static_cast<double>(body->size());
}

void BM_SightSnapshot_Memcpy(benchmark::State& state) {
    Memcpy(state, SightBody());
}
void BM_SightSnapshot_Decode(benchmark::State& state) {
    const BytesPtr body = SightBody();
    for (auto _ : state) {
        // A fresh reader and snapshot per pass start at the first byte with empty state; making
        // and destroying them counts as decode time.
        ReadSteamBuff reader(body);
        SightSnapshot snap;
        // The body does not contain its message number, so the caller has to supply it.
        snap.ReadFromByteStreamBuff(1050, reader);
        benchmark::DoNotOptimize(snap.buffers.m_mapBuffer.size());
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["bytes"] = static_cast<double>(body->size());
}

void BM_SkillReply5_Memcpy(benchmark::State& state) {
    Memcpy(state, SkillReplyBody());
}
void BM_SkillReply5_Decode(benchmark::State& state) {
    const BytesPtr body = SkillReplyBody();
    for (auto _ : state) {
        ReadSteamBuff reader(body);
        auto rec = DecodeBattleProto(11005, reader);
        // The record goes out of scope at the end of each pass, so releasing it is timed too.
        benchmark::DoNotOptimize(rec.get());
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["bytes"] = static_cast<double>(body->size());
}

BENCHMARK(BM_SightSnapshot_Memcpy);
BENCHMARK(BM_SightSnapshot_Decode);
BENCHMARK(BM_SkillReply5_Memcpy);
BENCHMARK(BM_SkillReply5_Decode);

}  // namespace
