#include "battle/GameVideoRecorder.h"

#include "core/Tool.h"

namespace Saroq {

bool GameVideoRecorder::CheckMsgIDIsValid(int32_t type) {
    std::lock_guard<std::mutex> g(lock_);
    return invalid_.count(type) == 0;
}

void GameVideoRecorder::RecodeGameStateMassage(const sSocketData& frame) {
    // The copy is made before the lock, so the main thread never waits on it.
    Bytes data = GVGameStatusMsg::FrameBytes(frame);
    std::lock_guard<std::mutex> g(lock_);
    if (!open_ || playing_) return;
    if (!current_) {
        current_ = std::make_unique<GVBattleDataInfo>();
        current_->roleid = roleId_.load(std::memory_order_relaxed);
    }
    int64_t time = 0;
    if (static_cast<uint32_t>(frame._protocallType) == startRecodeID_ && !mainMsg_) {
        mainMsg_ = true;
        current_->startTime = Tool::GetMillisTime();
        time = Tool::GetMillisTime() - current_->startTime;
    } else if (mainMsg_) {
        time = Tool::GetMillisTime() - current_->startTime;
    }
    current_->msgs.push_back({time, std::move(data)});
}

void GameVideoRecorder::SetInvalidMsgIDs(std::set<int32_t> ids) {
    std::lock_guard<std::mutex> g(lock_);
    invalid_.swap(ids);
}
std::set<int32_t> GameVideoRecorder::InvalidMsgIDs() {
    std::lock_guard<std::mutex> g(lock_);
    return invalid_;
}

void GameVideoRecorder::SetOpen(bool on) {
    std::unique_ptr<GVBattleDataInfo> dropped;  // freed outside the lock
    std::lock_guard<std::mutex> g(lock_);
    open_ = on;
    if (!on) {
        dropped = std::move(current_);
        mainMsg_ = false;
    }
}
bool GameVideoRecorder::IsOpen() {
    std::lock_guard<std::mutex> g(lock_);
    return open_;
}

void GameVideoRecorder::SetStartRecodeID(uint32_t type) {
    std::lock_guard<std::mutex> g(lock_);
    startRecodeID_ = type;
}
uint32_t GameVideoRecorder::StartRecodeID() {
    std::lock_guard<std::mutex> g(lock_);
    return startRecodeID_;
}

bool GameVideoRecorder::MainMsg() {
    std::lock_guard<std::mutex> g(lock_);
    return mainMsg_;
}
void GameVideoRecorder::SetMainMsg(bool b) {
    std::lock_guard<std::mutex> g(lock_);
    mainMsg_ = b;
}

void GameVideoRecorder::SetPlaying(bool b) {
    std::lock_guard<std::mutex> g(lock_);
    playing_ = b;
}

std::unique_ptr<GVBattleDataInfo> GameVideoRecorder::Take() {
    std::lock_guard<std::mutex> g(lock_);
    mainMsg_ = false;
    // The battle link's first frames can arrive before the main thread has passed on the role id
    // the login set in the same frame; such a recording would be saved as nobody's.
    if (current_ && current_->roleid == 0) current_->roleid = roleId_.load(std::memory_order_relaxed);
    return std::move(current_);
}

void GameVideoRecorder::Drop() {
    std::unique_ptr<GVBattleDataInfo> dropped = Take();
}

size_t GameVideoRecorder::RecordedCount() {
    std::lock_guard<std::mutex> g(lock_);
    return current_ ? current_->msgs.size() : 0;
}

}  // namespace Saroq
