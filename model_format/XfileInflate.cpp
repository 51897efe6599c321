// Raw deflate for the model containers, the packed text and the core's raw-deflate operation.
#include <zlib.h>

#include <algorithm>

#include "model_format/XFileSettings.h"
#include "model_format/Xfile.h"

namespace XFILE {

// Unpacks a raw deflate stream into a byte array, one step buffer at a time, and hands the result
// back only when zlib reports the end of the stream. A stream that is cut, damaged or larger than
// the limit raises XFileReadError, so a caller does not receive partial output. A step size of 0,
// or an offset at or past the end, gives an empty array without an error.
std::vector<uint8_t> CXfile::UnZipData(XBytes bytes, uint32_t offset, int32_t length) {
    if (length < 0) CXfileTool::Fail("inflate step size " + std::to_string(length) + " is negative");
    std::vector<uint8_t> out;
    if (length == 0 || offset >= bytes.size()) return out;

    z_stream zs{};
    // Negative window bits make zlib expect neither header nor checksum, so `offset` must already
    // point past a zlib header.
    if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) CXfileTool::Fail("inflate: cannot start the decompressor");
    const std::size_t limit = XFileSettings::MaxInflatedBytes();
    const XBytes in = bytes.subspan(offset);
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = static_cast<uInt>(std::min<std::size_t>(in.size(), UINT32_MAX));
    std::vector<uint8_t> step(static_cast<std::size_t>(std::min<int32_t>(length, 1 << 20)));
    int rc = Z_OK;
    while (true) {
        zs.next_out = step.data();
        zs.avail_out = static_cast<uInt>(step.size());
        rc = inflate(&zs, Z_NO_FLUSH);
        std::size_t got = step.size() - zs.avail_out;
        if (rc != Z_OK && rc != Z_STREAM_END && !(rc == Z_BUF_ERROR && got > 0)) break;
        // Tested before the append, so `out` itself does not grow past the limit.
        if (out.size() + got > limit) {
            inflateEnd(&zs);
            CXfileTool::Fail("inflate: output exceeds the limit of " + std::to_string(limit) + " bytes");
        }
        out.insert(out.end(), step.begin(), step.begin() + static_cast<std::ptrdiff_t>(got));
        if (rc == Z_STREAM_END) break;
        if (got == 0 && zs.avail_in == 0) {
            rc = Z_BUF_ERROR;
            break;
        }
    }
    std::string msg = zs.msg ? zs.msg : "";
    inflateEnd(&zs);
    if (rc == Z_STREAM_END) return out;
    if (rc == Z_BUF_ERROR) CXfileTool::Fail("inflate: the deflate stream ends early");
    CXfileTool::Fail("inflate: damaged deflate stream" + (msg.empty() ? std::string() : ": " + msg));
}

}  // namespace XFILE
