/*
 * Turns a recorded battle into the bytes of its replay file and back again. Writing wraps each
 * frame as Base64 text in a JSON mirror of the recording and compresses that text; reading undoes
 * the steps and accepts the recording only if each frame passes ReadHeader. FrameBytes and
 * ReadHeader share the same field offsets (0, 4, 8 and 10), so a change to one must be matched in
 * the other.
 */
#include "battle/GVBattleDataInfo.h"

#include <cstring>
#include <stdexcept>

#include "core/AES.h"
#include "core/JsonCodec.h"
#include "core/Tool.h"
#include "net/NetConstants.h"

namespace Saroq {

namespace {
// The file's form of the records: the frame bytes as Base64 text.
struct FileMsg {
    int64_t time = 0;
    std::string data;
    static constexpr auto JsonFields() {
        return std::make_tuple(JSON_FIELD(FileMsg, time), JSON_FIELD(FileMsg, data));
    }
};
struct FileInfo {
    int64_t startTime = 0;
    std::vector<FileMsg> msgs;
    uint32_t roleid = 0;
    static constexpr auto JsonFields() {
        return std::make_tuple(JSON_FIELD(FileInfo, startTime), JSON_FIELD(FileInfo, msgs),
                               JSON_FIELD(FileInfo, roleid));
    }
};

// Copies the raw bytes because offsets in a byte array need not suit T's alignment. There is no
// bounds check here: the caller must have sized the array first. Byte order is the host's own.
template <class T>
void Put(Bytes& out, size_t at, T v) {
    std::memcpy(out.data() + at, &v, sizeof(T));
}
template <class T>
T Get(const Bytes& in, size_t at) {
    T v;
    std::memcpy(&v, in.data() + at, sizeof(T));
    return v;
}
}  // namespace

Bytes GVGameStatusMsg::FrameBytes(const sSocketData& frame) {
    const size_t body = frame._data ? frame._data->size() : 0;
    Bytes out(NetConstants::HEAD_LEN + body);
    // The length counts the header too: a 5-byte body after the 11-byte header gives 16.
    Put<int32_t>(out, 0, static_cast<int32_t>(out.size()));
    Put<uint32_t>(out, 4, frame._id);
    Put<uint16_t>(out, 8, static_cast<uint16_t>(frame._protocallType));
    // Only the low eight bits fit, so a line of 0x102 is stored as 2.
    out[10] = static_cast<uint8_t>(frame._line & 0xFF);
    if (body > 0) std::memcpy(out.data() + NetConstants::HEAD_LEN, frame._data->data(), body);
    return out;
}

bool GVGameStatusMsg::ReadHeader(int32_t& total, uint32_t& id, uint16_t& type, uint8_t& line) const {
    // Must come before the reads below, which do not check the size themselves.
    if (data.size() < static_cast<size_t>(NetConstants::HEAD_LEN)) return false;
    total = Get<int32_t>(data, 0);
    id = Get<uint32_t>(data, 4);
    type = Get<uint16_t>(data, 8);
    line = data[10];
    // The outputs are already set when this answers false. Testing the signed total against the
    // header length first rejects negative values before the cast to size_t.
    return total >= NetConstants::HEAD_LEN && static_cast<size_t>(total) == data.size();
}

std::optional<Bytes> GVBattleDataInfo::ToFileBytes() const {
    FileInfo f;
    f.startTime = startTime;
    f.roleid = roleid;
    f.msgs.reserve(msgs.size());
    for (const GVGameStatusMsg& m : msgs) {
        std::string_view raw(reinterpret_cast<const char*>(m.data.data()), m.data.size());
        f.msgs.push_back({m.time, AES::Base64Encode(raw)});
    }
    std::string json;
    try {
        json = Json::ToJson(f);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    // When compression fails Zip hands back the text itself, which a reader also takes.
    return Tool::Zip(Bytes(json.begin(), json.end()));
}

std::optional<GVBattleDataInfo> GVBattleDataInfo::FromFileBytes(const Bytes& bytes, std::string& error) {
    if (bytes.empty()) {
        error = "the file is empty";
        return std::nullopt;
    }
    auto parse = [](const Bytes& text, FileInfo& f, std::string& why) {
        // Starts from a blank record, so a failed first attempt leaves nothing behind for the
        // second.
        f = FileInfo{};
        return Json::Read(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), f, why);
    };
    FileInfo f;
    bool parsed = false;
    try {
        parsed = parse(Tool::DecompressBytes(bytes, 0), f, error);
    } catch (const std::exception& e) {
        error = e.what();
    }
    // Not deflated (or not inflating to a recording): the bytes may be the plain JSON text.
    if (!parsed && !parse(bytes, f, error)) return std::nullopt;
    GVBattleDataInfo info;
    info.startTime = f.startTime;
    info.roleid = f.roleid;
    info.msgs.reserve(f.msgs.size());
    for (size_t i = 0; i < f.msgs.size(); ++i) {
        GVGameStatusMsg m;
        m.time = f.msgs[i].time;
        try {
            const std::string raw = AES::Base64Decode(f.msgs[i].data);
            m.data.assign(raw.begin(), raw.end());
        } catch (const std::exception&) {
            error = "message " + std::to_string(i) + " is not Base64";
            return std::nullopt;
        }
        int32_t total;
        uint32_t id;
        uint16_t type;
        uint8_t line;
        // One bad frame rejects the whole recording. Only the verdict matters here; the four
        // header values are dropped.
        if (!m.ReadHeader(total, id, type, line)) {
            error = "message " + std::to_string(i) + " is not one whole frame";
            return std::nullopt;
        }
        info.msgs.push_back(std::move(m));
    }
    return info;
}

}  // namespace Saroq
