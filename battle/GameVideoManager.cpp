/*
 * Passes network frames to a recorder and plays a recorded list back through the ordinary message
 * queue. Init installs two hooks that share the recorder, and Dispose removes them. During
 * playback OnUpdate advances a play head in milliseconds and gives each message that has come due
 * to PlayMessage, which decodes and posts it. Playback needs both bDrive and a list in
 * m_CurrentDataInfo; EndPlayback resets them together with the head and the index. SetProgress
 * moves the head, and the following OnUpdate catches up with it.
 */
#include "battle/GameVideoManager.h"

#include <cmath>

#include "core/CSharpCallLuaUtil.h"
#include "engine/EngineLog.h"
#include "net/CharacterManager.h"
#include "net/MessageCenter.h"
#include "net/NetHooks.h"
#include "net/SocketManager.h"

namespace Saroq {

namespace {
// Whole frames only: the load checked every message's header.
uint16_t MessageType(const GVGameStatusMsg& msg) {
    // Little-endian, from bytes 8 and 9 of the head: 0x34 then 0x12 is type 0x1234.
    return static_cast<uint16_t>(msg.data[8] | (msg.data[9] << 8));
}
}  // namespace

GameVideoManager::GameVideoManager() : m_recorder(std::make_shared<GameVideoRecorder>()) {}

void GameVideoManager::Init() {
    m_recorder->SetRoleID(CharacterManager::GetRoleID());
    // The hooks hold the recorder itself, so a frame cut while this manager goes away still
    // finds it alive.
    std::shared_ptr<GameVideoRecorder> recorder = m_recorder;
    NetHooks::CheckMsgIDIsValid = [recorder](int type) { return recorder->CheckMsgIDIsValid(type); };
    NetHooks::RecodeGameStateMassage = [recorder](const sSocketData& f) {
        recorder->RecodeGameStateMassage(f);
    };
}

void GameVideoManager::Dispose() {
    NetHooks::CheckMsgIDIsValid = nullptr;
    NetHooks::RecodeGameStateMassage = nullptr;
    EndPlayback();
}

void GameVideoManager::RecodeGameStateMassage(const sSocketData& frame) {
    m_recorder->RecodeGameStateMassage(frame);
}

bool GameVideoManager::CheckMsgIDIsValid(int32_t type) {
    return m_recorder->CheckMsgIDIsValid(type);
}

void GameVideoManager::AddLuaRecodeMsgID(const std::optional<std::vector<int32_t>>& ids,
                                         const std::optional<std::vector<int32_t>>& ids2) {
    // A missing list empties the set it stands for; it does not keep the earlier one.
    m_recorder->SetInvalidMsgIDs(ids ? std::set<int32_t>(ids->begin(), ids->end()) : std::set<int32_t>{});
    jumpMsgIDs = ids2 ? std::set<int32_t>(ids2->begin(), ids2->end()) : std::set<int32_t>{};
}

void GameVideoManager::SetAutoRecodeVideo(bool on) {
    m_recorder->SetOpen(on);
    if (!on) Clear();
}

bool GameVideoManager::GetAutoRecodeVideo() {
    return m_recorder->IsOpen();
}

void GameVideoManager::SetStartRecodeID(uint32_t type) {
    m_recorder->SetStartRecodeID(type);
}

void GameVideoManager::SetRecodeJumpTime(int32_t ms) {
    jumpTime = ms;
}

void GameVideoManager::SetCacheRecodeMaxCount(int32_t count) {
    nMaxCacheCount = count;
}

void GameVideoManager::EndPlayback() {
    currentIndex = 0;
    bDrive.store(false);
    m_recorder->SetPlaying(false);
    m_recorder->Drop();
    m_CurrentDataInfo.reset();
    totleTime = 0;
    passtime = 0;
}

void GameVideoManager::Clear() {
    EndPlayback();
}

void GameVideoManager::OnUpdate(float deltatime) {
    m_recorder->SetRoleID(CharacterManager::GetRoleID());
    if (!bDrive.load() || !m_CurrentDataInfo) return;
    passtime += static_cast<int64_t>(std::nearbyint(deltatime * 1000.0f));  // halves to even
    const uint32_t startType = m_recorder->StartRecodeID();
    const GVBattleDataInfo* playing = m_CurrentDataInfo.get();
    // The list is the one loaded; a script callback that ends or replaces playback ends this pass.
    auto same = [&] { return bDrive.load() && m_CurrentDataInfo.get() == playing; };
    // same() comes first because playing may already be freed when it is false. The loop stops at
    // the first message that is not due, so it relies on the list being in time order.
    while (same() && currentIndex >= 0 && static_cast<size_t>(currentIndex) < playing->msgs.size() &&
           playing->msgs[currentIndex].time <= passtime) {
        const size_t index = static_cast<size_t>(currentIndex);
        const int64_t time = playing->msgs[index].time;
        const uint16_t type = MessageType(playing->msgs[index]);
        // Advanced before the callback and the play, so that a callback which resets the index to
        // 0 is not overridden.
        ++currentIndex;
        if (type == startType && time > 0) {
            CSharpCallLuaUtil::CallLuaFuncation(eGameLUAInteractionType::eDriveReConnectServer, startType,
                                                time);
            if (!same()) return;
        }
        // After a jump ahead these types are skipped when stale: at passtime 5000 with jumpTime
        // 1000, a message from 3800 is dropped and one from 4500 is played.
        if (jumpMsgIDs.count(type) != 0 &&
            std::fabs(static_cast<float>(passtime - time)) >= static_cast<float>(jumpTime))
            continue;
        if (!PlayMessage(playing->msgs[index])) {
            EngineLog::warning("GameVideoManager: message " + std::to_string(index) + " (type " +
                               std::to_string(type) + ") of the replay does not decode; playback ends");
            EndPlayback();
            return;
        }
    }
}

bool GameVideoManager::PlayMessage(const GVGameStatusMsg& msg) {
    sEvent_NetMessageData event;
    FrameHead head;
    std::copy(msg.data.begin(), msg.data.begin() + NetConstants::HEAD_LEN, head.begin());
    event._eventType = MessageType(msg);
    event._headData = head;
    event._eventData = MakeBytes(Bytes(msg.data.begin() + NetConstants::HEAD_LEN, msg.data.end()));
    // The receive thread ends the connection on a body that does not decode; here it ends playback.
    try {
        // Decoding comes before posting, so a body that throws is never queued.
        SocketManager::PreProcessProto(event);
    } catch (const std::exception&) {
        return false;
    }
    MessageCenter::PostMessage(std::move(event), 1);
    return true;
}

void GameVideoManager::SetProgress(float fraction) {
    if (!std::isfinite(fraction)) return;  // no play head to take from it
    const float target = std::ceil(static_cast<float>(totleTime) * fraction);
    // A product too large for a float counts as the end of the replay.
    const int64_t head = std::isfinite(target) ? static_cast<int64_t>(target) : totleTime;
    // Played messages cannot be undone, so going back starts over: at 8000 of 10000 ms, a fraction
    // of 0.25 gives 2500, the index returns to 0 and the list is played again up to the new head.
    // Going forward keeps the index.
    if (head < passtime) {
        currentIndex = 0;
        CSharpCallLuaUtil::CallLuaFuncation(eGameLUAInteractionType::eDriveReConnectServer, 0, 0);
    }
    passtime = head;
}

float GameVideoManager::GetProgress() {
    if (!bDrive.load() || totleTime == 0) return 0;
    return static_cast<float>(passtime) / static_cast<float>(totleTime);
}

}  // namespace Saroq
