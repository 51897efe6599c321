#include "net/ByteStreamBuff.h"

#include <algorithm>
#include <bit>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/IDHelper.h"
#include "core/Logger.h"
#include "net/ReadSteamBuff.h"
#include "net/RoleId.h"
#include "net/WriteSteamBuff.h"

namespace {
// Buffer ids 1 to 65,534.
constexpr uint32_t kIdLimit = 65535;

// The registry: buffer id to buffer, one slot per id (the ids are few and dense), so registering
// the buffer of every received message allocates nothing. Touched by the main thread in
// practice; locked because the scripts' and the hub's uses must never see a half-made entry.
struct Registry {
    std::mutex lock;
    std::vector<ByteStreamBuff*> slots = std::vector<ByteStreamBuff*>(kIdLimit, nullptr);
    size_t count = 0;

    ByteStreamBuff* Find(uint32_t id) const { return id < kIdLimit ? slots[id] : nullptr; }
    // False when the id is out of range or already taken.
    bool Insert(uint32_t id, ByteStreamBuff* b) {
        if (id >= kIdLimit || slots[id] != nullptr) return false;
        slots[id] = b;
        ++count;
        return true;
    }
    // Removes the entry and answers what it held (null when none).
    ByteStreamBuff* Take(uint32_t id) {
        if (id >= kIdLimit || slots[id] == nullptr) return nullptr;
        --count;
        return std::exchange(slots[id], nullptr);
    }
    void Clear() {
        std::fill(slots.begin(), slots.end(), nullptr);
        count = 0;
    }
};
Registry& Reg() {
    static Registry r;
    return r;
}
IDHelper& Ids() {
    static IDHelper ids(kIdLimit);
    return ids;
}
}  // namespace

ByteStreamBuff::~ByteStreamBuff() = default;

const std::array<uint8_t, 4096>& ByteStreamBuff::fulldatas() {
    static const std::array<uint8_t, 4096> zeros{};
    return zeros;
}

void ByteStreamBuff::OnRelease() {
    ResetData();
}
void ByteStreamBuff::OnInit() {
    ResetData();
}

void ByteStreamBuff::ResetData() {
    globalID = 0;
    if (msg) msg->header = MsgHeader{};
    protodata.reset();
}

void ByteStreamBuff::Close() {
    // Already back in its pool (a handler closed it before the hub did): nothing to do.
    if (IsInPool()) return;
    if (globalID != 0) {
        bool owned = false;
        {
            std::lock_guard<std::mutex> g(Reg().lock);
            if (Reg().Find(globalID) == this) {
                Reg().Take(globalID);
                owned = true;
            }
        }
        // After a registry clear the id may belong to a newer buffer: free it only when it
        // was still ours.
        if (owned) Ids().UnRegister(globalID);
    }
    globalID = 0;
    Release();
}

void ByteStreamBuff::InitMsg() {
    if (!msg) msg = std::make_unique<Msg>();
}

void ByteStreamBuff::AddMsgHeader(int32_t type) {
    InitMsg();
    msg->header.uType = static_cast<uint16_t>(type);
    msg->header.uID = RoleId::Current();
}

void ByteStreamBuff::SetID(uint32_t id) {
    InitMsg();
    msg->header.uID = id;
}

void ByteStreamBuff::SetType(int32_t type) {
    InitMsg();
    msg->header.uType = static_cast<uint16_t>(type);
}

void ByteStreamBuff::SetLineID(uint8_t line) {
    InitMsg();
    msg->header.uLine = line;
}

Bytes& ByteStreamBuff::flip(Bytes& bytes) {
    if constexpr (std::endian::native == std::endian::little) std::reverse(bytes.begin(), bytes.end());
    return bytes;
}

WriteSteamBuff* ByteStreamBuff::CreateByteStreamBuff() {
    WriteSteamBuff* buff = WriteSteamBuff::Get();
    uint32_t id = Ids().GetID();
    if (id == 0) return buff;  // every id in use: the buffer works, unregistered
    std::lock_guard<std::mutex> g(Reg().lock);
    if (Reg().Insert(id, buff)) buff->globalID = id;
    return buff;
}

WriteSteamBuff* ByteStreamBuff::CreateByteStreamBuff(int32_t type) {
    WriteSteamBuff* buff = CreateByteStreamBuff();
    buff->AddMsgHeader(type);
    return buff;
}

ReadSteamBuff* ByteStreamBuff::CreateReadStreamBuff(BytesPtr bytes) {
    ReadSteamBuff* buff = ReadSteamBuff::Get();
    uint32_t id = Ids().GetID();
    buff->globalID = id;
    if (id != 0) {
        ByteStreamBuff* older = nullptr;
        {
            std::lock_guard<std::mutex> g(Reg().lock);
            older = Reg().Take(id);
            Reg().Insert(id, buff);
        }
        if (older) {
            Logger::LogError("有相同重复的id:" + std::to_string(id));
            // The older buffer lost its id to the new one; close it without freeing that id.
            older->globalID = 0;
            older->Close();
        }
    }
    buff->InitByteStreamBuff(std::move(bytes));
    return buff;
}

ByteStreamBuff* ByteStreamBuff::GetByteStreamBuff(uint32_t id) {
    if (id == 0) return nullptr;
    std::lock_guard<std::mutex> g(Reg().lock);
    return Reg().Find(id);
}

void ByteStreamBuff::ClearAllByteSteamBuff() {
    {
        std::lock_guard<std::mutex> g(Reg().lock);
        Reg().Clear();
    }
    Ids().Reset();
}

size_t ByteStreamBuff::RegisteredCount() {
    std::lock_guard<std::mutex> g(Reg().lock);
    return Reg().count;
}
