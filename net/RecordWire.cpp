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

Bytes FixedText(const std::string& utf8, size_t n) {
    const std::string gb = NetText::ToGb2312(utf8);
    Bytes out(n, 0);
    // A byte of 80 or above starts a two-byte character: never write half of one.
    for (size_t i = 0; i < gb.size();) {
        const size_t len = static_cast<unsigned char>(gb[i]) >= 0x80 ? 2 : 1;
        if (i + len > n || i + len > gb.size()) break;
        for (size_t k = 0; k < len; ++k) out[i + k] = static_cast<uint8_t>(gb[i + k]);
        i += len;
    }
    return out;
}

void Writer::Field(TextRef r) {
    b.Write_Bytes(FixedText(r.text, static_cast<size_t>(r.size)));
}

void Writer::Field(BlockRef r) {
    // A block always takes its full width: the bytes held, cut or zero-padded.
    Bytes out(static_cast<size_t>(r.size), 0);
    if (r.bytes)
        for (size_t i = 0; i < out.size() && i < r.bytes->size(); ++i) out[i] = (*r.bytes)[i];
    b.Write_Bytes(out);
}

}  // namespace RecordWire
