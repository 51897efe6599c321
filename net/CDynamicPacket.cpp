/*
 * Moves typed values between a byte array and variables through one cursor, checked against one
 * limit. The constructors and Reset choose the array, the limit and the mode; the mode then
 * decides which way the Serialize calls go. Typed writes end in WriteData, which also keeps the
 * attached record's header length in step with the cursor. An operation that does not fit sets the
 * error flag, and later successes do not clear it, so a caller may run a series of calls and test
 * IsError once at the end.
 */
#include "net/CDynamicPacket.h"

#include "net/CSnapShotRecords.h"
#include "net/NetText.h"

CDynamicPacket::CDynamicPacket(std::shared_ptr<MsgDynamic> msg, int op) : m_nOp(op), m_pMsg(std::move(msg)) {
    // Without a record the array stays null and the limit 0, so typed reads and writes fail
    // through Fits.
    if (!m_pMsg) return;
    m_pByteData = m_pMsg->szBuffer->data();
    // The header length counts the header itself: 30 leaves 19 bytes to read. A length below 11
    // gives 0, since the unsigned subtraction would otherwise wrap to a huge limit.
    m_nMaxByte =
        op == OP_READ
            ? (m_pMsg->header.uLength > MsgHeader::Size ? m_pMsg->header.uLength - MsgHeader::Size : 0)
            : MsgHeader::Size;
}

CDynamicPacket::CDynamicPacket(uint16_t type, int op)
    : m_nOp(op), m_pMsg(std::make_shared<MsgDynamic>(type)) {
    m_pByteData = m_pMsg->szBuffer->data();
    m_nMaxByte = op == OP_READ ? 65536u : static_cast<uint32_t>(m_pMsg->szBuffer->size());
}

CDynamicPacket::CDynamicPacket(uint8_t* array, uint32_t size, int op)
    : m_nOp(op), m_pByteData(array), m_nMaxByte(array ? size : 0) {}

// Lets go of any record, so later writes no longer change its header, and clears the error flag.
// The array is borrowed and must outlive its use here.
void CDynamicPacket::Reset(uint8_t* array, uint32_t size, int op) {
    m_pMsg.reset();
    m_pByteData = array;
    m_nMaxByte = array ? size : 0;
    m_nOp = op;
    m_bError = false;
    m_nCurByte = 0;
}

// Only a writing packet disposes the record itself, which other holders of the shared pointer will
// notice; otherwise just this packet's share is dropped. With the array null, later typed
// operations fail.
void CDynamicPacket::Dispose() {
    m_pByteData = nullptr;
    if (m_pMsg && IsWriting()) m_pMsg->Dispose();
    m_pMsg.reset();
}

bool CDynamicPacket::ReadData(uint8_t* out, uint32_t len) {
    // A zero-length read succeeds even on an empty packet. One that is too long copies nothing and
    // leaves the cursor where it was.
    if (!Fits(len) && len != 0) {
        m_bError = true;
        return false;
    }
    if (len) std::memcpy(out, m_pByteData + m_nCurByte, len);
    m_nCurByte += len;
    return true;
}

bool CDynamicPacket::WriteData(const uint8_t* bytes, uint32_t len) {
    if (len == 0) return true;
    if (!Fits(len)) {
        m_bError = true;
        return false;
    }
    std::memcpy(m_pByteData + m_nCurByte, bytes, len);
    m_nCurByte += len;
    RecaluMsgLength();
    return true;
}

void CDynamicPacket::ReadBytes(uint8_t* out, uint32_t len) const {
    // Bounded by the array all the same: a copy never runs past it.
    if (!m_pByteData || m_nCurByte >= m_nMaxByte) return;
    // When fewer than len bytes are left, only those are copied; the rest of out stays as it was
    // and no error is set.
    std::memcpy(out, m_pByteData + m_nCurByte, std::min(len, m_nMaxByte - m_nCurByte));
}

bool CDynamicPacket::WritePacket(const CDynamicPacket& other) {
    // A reader contributes its whole limit and a writer what it has written so far, in both cases
    // from the start of the array.
    const uint32_t size = other.IsReading() ? other.m_nMaxByte : other.m_nCurByte;
    if (!other.m_pByteData && size) {
        m_bError = true;
        return false;
    }
    return WriteData(other.m_pByteData, size);
}

// Leaves cursor and limit both at the copied size: after 20 bytes both are 20, so the cursor must
// be moved back before the copy can be read.
void CDynamicPacket::Clone(const CDynamicPacket& other) {
    uint32_t size = other.IsReading() ? other.m_nMaxByte : other.m_nCurByte;
    if (!m_pByteData || !other.m_pByteData) size = 0;
    // The copy lands at the start of this array; it never runs past the array's own limit.
    if (m_pMsg) size = std::min<uint32_t>(size, static_cast<uint32_t>(m_pMsg->szBuffer->size()));
    if (size) std::memmove(m_pByteData, other.m_pByteData, size);
    m_nCurByte = size;
    m_nMaxByte = size;
    if (m_pMsg) m_pMsg->header.uLength = size;
}

bool CDynamicPacket::Read(std::string& text) {
    const uint32_t start = m_nCurByte;
    uint16_t len = 0;
    if (!Read(len)) return false;
    // The stored length counts the closing zero, so an empty text has length 1 and 0 is invalid.
    // On failure the cursor goes back to before the length.
    if (len < 1 || !Fits(len)) {
        m_nCurByte = start;
        m_bError = true;
        return false;
    }
    // The field's last byte counts as 00 (the array itself is left as it is).
    std::string gbk(reinterpret_cast<const char*>(m_pByteData + m_nCurByte), len - 1u);
    text = NetText::FromGb2312(gbk);
    // The closing zero becomes part of the string: "ab" comes back with size 3 and does not
    // compare equal to "ab".
    text.push_back('\0');
    m_nCurByte += len;
    return true;
}

bool CDynamicPacket::Write(const std::string& text) {
    std::string gbk = NetText::ToGb2312(text);
    // 65,534 bytes plus the closing zero is the most a 16-bit length can hold.
    if (gbk.size() > 65534) {
        m_bError = true;
        return false;
    }
    const uint16_t len = static_cast<uint16_t>(gbk.size() + 1);
    // Checks the whole field before writing its length, so a text that does not fit leaves no
    // half-written field.
    if (!Fits(2u + len)) {
        m_bError = true;
        return false;
    }
    Write(len);
    WriteData(reinterpret_cast<const uint8_t*>(gbk.data()), static_cast<uint32_t>(gbk.size()));
    const uint8_t zero = 0;
    return WriteData(&zero, 1);
}

// Appends to the list without clearing it first.
template <class T>
bool CDynamicPacket::ReadList(std::vector<T>& list) {
    const uint32_t start = m_nCurByte;
    int16_t n = 0;
    if (!Read(n)) return false;
    // The count is compared with the bytes left, not with 4n.
    if (n <= 0 || static_cast<uint32_t>(n) > m_nMaxByte - m_nCurByte) {
        m_nCurByte = start;
        m_bError = true;
        return false;
    }
    bool ok = true;
    for (int16_t i = 0; i < n; ++i) {
        T v = 0;
        // A count can pass the check above and still outrun the data: with n = 3 and 8 bytes left,
        // two values are read, the third is added as 0 and the result is false.
        if (!Read(v)) {
            v = 0;
            ok = false;
        }
        list.push_back(v);
    }
    return ok;
}

template <class T>
bool CDynamicPacket::WriteList(const std::vector<T>& list) {
    if (list.size() > 32767) {
        m_bError = true;
        return false;
    }
    // Each element takes 4 bytes after the 2-byte count; checking the total first avoids a partly
    // written list.
    if (!Fits(2u + 4u * static_cast<uint32_t>(list.size()))) {
        m_bError = true;
        return false;
    }
    Write(static_cast<int16_t>(list.size()));
    for (const T& v : list) Write(v);
    return true;
}

// The caller must first put a value of the wanted type into the variant, since the held type picks
// the read. An empty variant returns false without setting the error flag.
bool CDynamicPacket::ReadAttr(Attr& value) {
    return std::visit(
        [this](auto& v) -> bool {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return false;
            else
                return Read(v);
        },
        value);
}

bool CDynamicPacket::WriteAttr(const Attr& value) {
    return std::visit(
        [this](const auto& v) -> bool {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return false;
            else
                return Write(v);
        },
        value);
}

bool CDynamicPacket::SerializeDic(std::map<uint32_t, CSnapShotSingleBuf>& map) {
    if (IsReading()) {
        uint16_t n = 0;
        if (!Read(n)) return false;
        for (uint16_t i = 0; i < n; ++i) {
            uint32_t key = 0;
            if (!Read(key)) return false;
            // emplace leaves a record already stored under the key unchanged. Keys added before a
            // failed read stay in the map.
            map.emplace(key, CSnapShotSingleBuf{});
        }
        return true;
    }
    if (map.size() > 65535) {
        m_bError = true;
        return false;
    }
    bool ok = Write(static_cast<uint16_t>(map.size()));
    // Write stands left of the && so that it still runs after an earlier key has failed.
    for (const auto& [key, entry] : map) ok = Write(key) && ok;
    return ok;
}

void CDynamicPacket::RecaluMsgLength() {
    // The length follows the cursor: 4 bytes written from the start give 15. Moving the cursor
    // back and writing again therefore shortens it.
    if (m_pMsg) m_pMsg->header.uLength = m_nCurByte + MsgHeader::Size;
}

// ---- Header packer and unpacker

CDynamicPacket& MsgPacker::writer() {
    // One packet shared by all callers, with its cursor and error flag carried over from one use
    // to the next.
    static CDynamicPacket packet(uint16_t{0}, CDynamicPacket::OP_WRITE);
    return packet;
}

std::vector<uint8_t> MsgPacker::PackMsgHeader(uint32_t len, const Msg& msg) {
    std::vector<uint8_t> out(len);
    CDynamicPacket p(out.data(), len, CDynamicPacket::OP_WRITE);
    // The field order must stay the same here, in UnpackMsgHeader and in Msg::Serialize. Bytes
    // after the header stay zero.
    p.Write(msg.header.uLength);
    p.Write(msg.header.uID);
    p.Write(msg.header.uType);
    p.Write(msg.header.uLine);
    return out;
}

CDynamicPacket& MsgUnpacker::reader() {
    static CDynamicPacket packet(uint16_t{0}, CDynamicPacket::OP_READ);
    return packet;
}

std::unique_ptr<Msg> MsgUnpacker::UnpackMsgHeader(uint32_t len, const uint8_t* bytes) {
    auto msg = std::make_unique<Msg>();
    // The packet needs a writable pointer, hence the copy. Null input gives an empty copy, so the
    // reads fail and the header keeps its defaults.
    std::vector<uint8_t> copy(bytes, bytes ? bytes + len : bytes);
    CDynamicPacket p(copy.data(), static_cast<uint32_t>(copy.size()), CDynamicPacket::OP_READ);
    p.Read(msg->header.uLength);
    p.Read(msg->header.uID);
    p.Read(msg->header.uType);
    p.Read(msg->header.uLine);
    return msg;
}

// ---- The header record's serialisation

void Msg::Serialize(CDynamicPacket& packet) {
    // A reading packet fills these fields; in any other mode they are written out.
    packet.Serialize(header.uLength);
    packet.Serialize(header.uID);
    packet.Serialize(header.uType);
    packet.Serialize(header.uLine);
}

// The list templates are defined here but called from inline functions in the header, so other
// sources link against these instantiations. A new element type needs its own pair.
template bool CDynamicPacket::ReadList<int32_t>(std::vector<int32_t>&);
template bool CDynamicPacket::ReadList<uint32_t>(std::vector<uint32_t>&);
template bool CDynamicPacket::WriteList<int32_t>(const std::vector<int32_t>&);
template bool CDynamicPacket::WriteList<uint32_t>(const std::vector<uint32_t>&);
