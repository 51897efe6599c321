#pragma once
// One recorded battle and its replay file. A recorded frame is the whole frame as it arrived: the
// 11-byte header rebuilt (total length i32, header id u32, type u16, line byte, little-endian)
// and then the body. The file is the recording as compact JSON ({"startTime", "msgs": [{"time",
// "data" as Base64}], "roleid"}), UTF-8, raw-deflated; a reader also takes the plain JSON.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "net/NetBytes.h"
#include "net/sSocketData.h"

namespace Saroq {

struct GVGameStatusMsg {
    int64_t time = 0;  // ms after the recording's start message, 0 before it
    Bytes data;        // header then body, exactly total-length bytes

    // The frame's bytes: the header as received (rebuilt from its fields), then the body.
    static Bytes FrameBytes(const sSocketData& frame);
    // Header fields of `data`; false when the bytes are not one whole frame (shorter than a
    // header, or a length field that does not match the array).
    bool ReadHeader(int32_t& total, uint32_t& id, uint16_t& type, uint8_t& line) const;
};

struct GVBattleDataInfo {
    int64_t startTime = 0;  // epoch ms of the start message, 0 when none was recorded
    std::vector<GVGameStatusMsg> msgs;
    uint32_t roleid = 0;

    // The file's bytes (deflated JSON); none when the recording cannot be written.
    std::optional<Bytes> ToFileBytes() const;
    // The recording of a file's bytes; none, with the reason, for bytes that are not a recording
    // (a file cut short, not JSON, a frame that is not whole).
    static std::optional<GVBattleDataInfo> FromFileBytes(const Bytes& bytes, std::string& error);
};

}  // namespace Saroq
