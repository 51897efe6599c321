#pragma once
// The replay recorder's state, shared by the battle connection's receive thread (the validity
// test and the append of every battle frame) and the main thread (switching, the id set, taking
// a recording out for saving, dropping it). One lock guards all of it; the receive thread holds
// it only for the test and for one append, which copies the frame once and encodes nothing.
//
// The replay manager owns it through a shared pointer that the receive-thread hooks also hold,
// so a frame cut while the manager goes away still finds a live recorder.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>

#include "battle/GVBattleDataInfo.h"
#include "net/sSocketData.h"

namespace Saroq {

class GameVideoRecorder {
public:
    // Receive thread.
    bool CheckMsgIDIsValid(int32_t type);
    void RecodeGameStateMassage(const sSocketData& frame);

    // Main thread.
    void SetInvalidMsgIDs(std::set<int32_t> ids);
    std::set<int32_t> InvalidMsgIDs();
    // Switching off drops the recording in progress.
    void SetOpen(bool on);
    bool IsOpen();
    void SetStartRecodeID(uint32_t type);
    uint32_t StartRecodeID();
    bool MainMsg();
    void SetMainMsg(bool b);
    // Live frames are not recorded while a replay plays: they would join the replay's messages.
    void SetPlaying(bool b);
    // The role id new recordings carry (the main thread keeps it current).
    void SetRoleID(uint32_t id) { roleId_.store(id, std::memory_order_relaxed); }
    // Takes the recording in progress out (none when there is none) and clears the start flag;
    // frames that arrive afterwards begin the next recording.
    std::unique_ptr<GVBattleDataInfo> Take();
    void Drop();
    // Frames in the recording in progress (tests, summaries).
    size_t RecordedCount();

private:
    std::mutex lock_;
    std::unique_ptr<GVBattleDataInfo> current_;
    bool mainMsg_ = false;
    bool open_ = true;
    bool playing_ = false;
    uint32_t startRecodeID_ = 1022;  // the map change starts a recording's clock
    std::set<int32_t> invalid_;
    std::atomic<uint32_t> roleId_{0};
};

}  // namespace Saroq
