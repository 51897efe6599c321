#pragma once
// Owner of the 2D skeletal animation objects of the interface and the lobby: loads them from asset
// templates (the "_ui" or "_mesh" variant of a path), hands out ids for them, plays named
// animations with completion, event, start and end callbacks, falls back to a default animation,
// and deletes them. Also the lobby viewport's skeleton service. Main thread only; every operation
// has a hot-patch slot.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "core/IDHelper.h"
#include "core/RingQueue.h"
#include "core/SignleBase.h"
#include "kits/skeleton/SkeletonAnimationState.h"
#include "lua/LuaPatch.h"
#include "model_runtime/SpineAnimationEvent.h"
#include "model_runtime/SpineInfo.h"
#include "ui/LobbySpineService.h"

class SpineManager : public SignleBase<SpineManager>, public LobbySpineService {
public:
    using LoadFinish = std::function<void(const std::string& path, SceneObject* obj, uint32_t id)>;
    using Action = SpineInfo::Action;

    struct SpineData : std::enable_shared_from_this<SpineData> {
        std::string path;  // the template path actually loaded; empty for wrapped objects
        std::shared_ptr<SpineInfo> spineinfo;
        uint32_t loadAssetID = 0;  // the pending load; 0 when none
        void Clear();
    };

    enum PatchOp {
        kCreateUISpineObj,
        kCreateSkineSpineObj,
        kCreateSpineObj,
        kCreateSpineInfo,
        kGetSpineInfo,
        kHasSpineObj,
        kGetSpineObjByID,
        kGetSpineID,
        kDelectSpineObj,
        kClearSpineObj,
        kPlayAnimation,
        kStopAnimation,
        kSetDefaultAnimation,
        kGetEvents,
        kTryGetSpineAnimationEvent,
        kRecycleSpineAnimationEvent,
        kOpCount
    };
    static inline LuaPatchTableOf s_patch{"SpineManager",
                                          "CreateUISpineObj",
                                          "CreateSkineSpineObj",
                                          "CreateSpineObj",
                                          "CreateSpineInfo",
                                          "GetSpineInfo",
                                          "HasSpineObj",
                                          "GetSpineObjByID",
                                          "GetSpineID",
                                          "DelectSpineObj",
                                          "ClearSpineObj",
                                          "PlayAnimation",
                                          "StopAnimation",
                                          "SetDefaultAnimation",
                                          "GetEvents",
                                          "TryGetSpineAnimationEvent",
                                          "RecycleSpineAnimationEvent"};

    IDHelper m_IDhelp{100000};
    std::map<uint32_t, std::shared_ptr<SpineData>> m_dicSpineInfo;
    RingQueue<std::shared_ptr<SpineAnimationEvent>> m_eventsList;
    // Track entry -> its callback record. The entry is held weakly: one that went without its
    // dispose (its state was dropped) is not mistaken for a later entry at the same address.
    struct TrackRecord {
        std::weak_ptr<SkeletonTrackEntry> entry;
        std::shared_ptr<SpineAnimationEvent> events;
    };
    std::unordered_map<const SkeletonTrackEntry*, TrackRecord> m_dicTrack;

    uint32_t CreateUISpineObj(const std::string& path, LoadFinish loadFinish, const std::string& defultAni);
    uint32_t CreateSkineSpineObj(const std::string& path, LoadFinish loadFinish,
                                 const std::string& defultAni) override;
    uint32_t CreateSpineObj(const std::string& path, eSpineType spineType, LoadFinish loadFinish,
                            const std::string& defultAni);
    std::shared_ptr<SpineInfo> CreateSpineInfo(SceneObject* obj, eSpineType type);
    uint32_t GetSpineInfo(SceneObject* obj, eSpineType type);
    bool HasSpineObj(uint32_t id);
    std::shared_ptr<SpineData> GetSpineObjByID(uint32_t id);
    uint32_t GetSpineID(SceneObject* spineObj) const override;
    void DelectSpineObj(uint32_t id, bool bUnload) override;
    void ClearSpineObj();
    void PlayAnimation(uint32_t id, int32_t trackIndex, const std::string& animationName, bool loop,
                       Action OnComplete, Action OnEvent, Action startaction, Action endaction);
    void StopAnimation(uint32_t id);
    void SetDefaultAnimation(uint32_t id, const std::string& name);
    std::shared_ptr<SpineAnimationEvent> GetEvents();
    bool TryGetSpineAnimationEvent(const SkeletonAnimationState::Entry& entry,
                                   std::shared_ptr<SpineAnimationEvent>& out);
    void RecycleSpineAnimationEvent(SpineAnimationEvent* events, const SkeletonTrackEntry& entry);

    // Registers as the lobby's service.
    void Init() override;
    void Destroy() override;

private:
    friend class SignleBase<SpineManager>;
    SpineManager() = default;
    void LoadFinished(uint32_t id, const std::string& callerPath, eSpineType type,
                      const LoadFinish& loadFinish, const std::string& defultAni, SceneObject* o);
};
