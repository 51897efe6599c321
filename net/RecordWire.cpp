#include "net/RecordWire.h"

#include "net/NetText.h"
#include "net/ReadSteamBuff.h"

namespace RecordWire {

int32_t BytesLeft(ByteStreamBuff& b) {
    if (!b.IsReader()) return 0;
    auto& r = static_cast<ReadSteamBuff&>(b);
    return r.GetDataCount() - r.ReadPosition();
}

void WriteText(ByteStreamBuff& b, const std::string& utf8) {
    const std::string gb = NetText::ToGb2312(utf8);
    b.AddInt16(static_cast<int16_t>(gb.size() + 1));
    b.Write_Bytes(Bytes(gb.begin(), gb.end()));
    b.AddUInt8(0);
}

int32_t TextSize(const std::string& utf8) {
    return 3 + static_cast<int32_t>(NetText::ToGb2312(utf8).size());
}

void Writer::Field(BlockRef r) {
    // A block always takes its full width: the bytes held, cut or zero-padded.
    Bytes out(static_cast<size_t>(r.size), 0);
    if (r.bytes)
        for (size_t i = 0; i < out.size() && i < r.bytes->size(); ++i) out[i] = (*r.bytes)[i];
    b.Write_Bytes(out);
}

}  // namespace RecordWire
