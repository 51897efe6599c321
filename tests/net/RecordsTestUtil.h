#pragma once
// Building bodies and reading records over them in the record tests.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "net/ReadSteamBuff.h"
#include "net/WriteSteamBuff.h"

namespace recordtest {

using B = std::vector<uint8_t>;

// Little-endian body builder.
struct Body {
    B bytes;
    template <class T>
    Body& put(T v) {
        uint8_t raw[sizeof(T)];
        std::memcpy(raw, &v, sizeof(T));
        bytes.insert(bytes.end(), raw, raw + sizeof(T));
        return *this;
    }
    Body& u8(uint8_t v) { return put(v); }
    Body& u16(uint16_t v) { return put(v); }
    Body& u32(uint32_t v) { return put(v); }
    Body& u64(uint64_t v) { return put(v); }
    Body& f32(float v) { return put(v); }
    Body& raw(const B& b) {
        bytes.insert(bytes.end(), b.begin(), b.end());
        return *this;
    }
    // The wire text: length (bytes + 1), the bytes, 00.
    Body& text(const std::string& ascii) {
        u16(static_cast<uint16_t>(ascii.size() + 1));
        bytes.insert(bytes.end(), ascii.begin(), ascii.end());
        return u8(0);
    }
};

// Reads the record over the bytes and reports how many bytes it consumed.
template <class R, class... A>
int32_t ReadOver(R& record, const B& bytes, A... args) {
    ReadSteamBuff reader(MakeBytes(bytes));
    record.ReadFromByteStreamBuff(reader, args...);
    return reader.ReadPosition();
}

template <class R>
B Encode(R& record) {
    WriteSteamBuff* w = WriteSteamBuff::Get();
    record.WriteToByteStreamBuff(*w);
    B out = *w->ToArray();
    w->Close();
    return out;
}

// A body of n bytes that every field kind reads back unchanged (bools need 00 or 01).
inline B Pattern(int32_t n) {
    B b(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) b[static_cast<size_t>(i)] = (i * 7 + i / 3) % 5 == 0 ? 0 : 1;
    return b;
}

}  // namespace recordtest
