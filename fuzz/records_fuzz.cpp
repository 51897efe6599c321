// Every message-record reader over arbitrary bodies, and the model's decoders over arbitrary
// payloads: nothing may crash, read past the body or allocate without bound. The first byte
// picks the reader; 255 picks a catalogue record by the second byte.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "core/Tool.h"
#include "net/CDynamicPacket.h"
#include "net/MsgSkillRecords.h"
#include "net/ReadSteamBuff.h"
#include "net/proto/LoginMessage.pb.h"
#include "net/proto/PlayerExtraData.pb.h"
#include "net/proto/SkillMsg.pb.h"
#include "tests/net/CatalogueRecords.h"
#include "tests/net/RecordReaders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const auto& readers = recordtest::AllRecordReaders();
    const size_t pick = data[0];
    Bytes body(data + 1, data + size);
    const size_t n = readers.size();
    if (pick == 255) {
        if (size < 2) return 0;
        const auto& catalogue = recordtest::AllCatalogueRecords();
        ReadSteamBuff reader(MakeBytes(Bytes(data + 2, data + size)));
        catalogue[data[1] % catalogue.size()].read(reader);
        if (reader.ReadPosition() > reader.GetDataCount()) __builtin_trap();
    } else if (pick < n) {
        ReadSteamBuff reader(MakeBytes(body));
        readers[pick].read(reader);
        if (reader.ReadPosition() > reader.GetDataCount()) __builtin_trap();
    } else if (pick < n + 4) {
        // The receive thread's decoder: a decoding error is a receive failure, never a crash.
        static const int types[] = {11005, 11007, 11033, 11042};
        ReadSteamBuff reader(MakeBytes(body));
        try {
            DecodeBattleProto(types[pick - n], reader);
        } catch (const std::runtime_error&) {
        }
    } else if (pick < n + 8) {
        switch (pick - n - 4) {
            case 0:
                Tool::TryProtoBuf_Deserialize<LoginMessage::Sc2gReqClientLogin>(&body);
                break;
            case 1:
                Tool::TryProtoBuf_Deserialize<LoginMessage::Sa2gReqSendAtrrItemExchange>(&body);
                break;
            case 2:
                Tool::TryProtoBuf_Deserialize<PlayerExtraData::SExtraData>(&body);
                break;
            default: {
                auto r = Tool::TryProtoBuf_Deserialize<SkillMsg::SSkillReply>(&body);
                Tool::ProtoBuf_Serializer(*r);  // re-encoding what was decoded never fails
            }
        }
    } else {
        // The legacy codec: a mix of typed reads chosen by the body's own bytes.
        CDynamicPacket p(body.data(), static_cast<uint32_t>(body.size()), CDynamicPacket::OP_READ);
        for (int guard = 0; guard < 64 && p.GetCurPos() < body.size(); ++guard) {
            uint8_t op = 0;
            if (!p.Read(op)) break;
            std::string s;
            std::vector<int32_t> l;
            uint64_t v = 0;
            switch (op % 3) {
                case 0:
                    p.Read(s);
                    break;
                case 1:
                    p.Read(l);
                    break;
                default:
                    p.Read(v);
                    break;
            }
            if (p.GetCurPos() > body.size()) __builtin_trap();
        }
    }
    return 0;
}
