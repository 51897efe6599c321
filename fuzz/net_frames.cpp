// The receive path on arbitrary bytes: unscramble, reassemble in pieces of varying size, cut
// frames, and read every body with the lenient reader. Nothing may crash, hang or grow without
// bound (the frame-length cap holds the reassembly buffer).
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "net/DataBuffer.h"
#include "net/ReadSteamBuff.h"
#include "net/StreamScrambler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    uint8_t key = data[0];
    const size_t step = 1 + data[1] % 64;
    data += 2;
    size -= 2;
    DataBuffer buffer(0, 1 << 20);
    std::vector<uint8_t> chunk;
    sSocketData frame;
    for (size_t at = 0; at < size && !buffer.IsBroken(); at += step) {
        size_t n = std::min(step, size - at);
        chunk.assign(data + at, data + at + n);
        StreamScrambler::Unscramble(chunk.data(), n, key);
        buffer.AddBuffer(chunk.data(), static_cast<int32_t>(n));
        while (buffer.GetData(frame)) {
            ReadSteamBuff reader(frame._data);
            // Walk the body with a mix of reads chosen by its own bytes.
            for (int guard = 0; guard < 256 && reader.ReadPosition() < reader.GetDataCount(); ++guard) {
                int before = reader.ReadPosition();
                switch (reader.Read_Byte() % 8) {
                    case 0:
                        reader.GetString(0);
                        break;
                    case 1:
                        reader.Read_UTF8StringKor();
                        break;
                    case 2:
                        reader.Read_UniCodeString();
                        break;
                    case 3:
                        reader.Read_Bytes();
                        break;
                    case 4:
                        try {
                            reader.Read_Double();
                        } catch (const std::out_of_range&) {
                        }
                        break;
                    case 5:
                        reader.Read_DoubleKor();
                        break;
                    case 6:
                        reader.GetUTF8String(0);
                        break;
                    default:
                        reader.Read_Long();
                        break;
                }
                if (reader.ReadPosition() < before || reader.ReadPosition() > reader.GetDataCount())
                    __builtin_trap();
            }
        }
    }
    return 0;
}
