#pragma once
// Battle culling grid: a fixed grid of square cells over the battle map. Every registered object
// sits in the cell of its ground position; each frame the grid works out the cell the battle
// camera rig looks at and shows the objects of the cells in a square window around it, hiding
// those of cells that leave the window. Only cells entering or leaving the window are walked.
//
// The frame hub ticks it last among the managers (and with 0 on paused frames). Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/IDHelper.h"
#include "core/SignleBase.h"
#include "effects/DynamicCuller.h"
#include "engine/Vector3.h"

class IDynamicCulling;

namespace Saroq {

class DynamicCullingSystem : public SignleBase<DynamicCullingSystem> {
public:
    ~DynamicCullingSystem() override;

    void Init() override {}
    // Called each time a battle map is entered: a new empty grid, and the battle runs. Objects
    // registered before keep their ids and cells but join a cell's list only when they next move
    // to another cell.
    void EnterBattle();
    // Ends the battle: drops the grid, releases every record and restarts the ids at 1. The last
    // window is kept.
    void ExitBattle();

    // Registers an object and reports its visibility at once; the id, or 0 outside a battle.
    uint32_t AddCuller(IDynamicCulling* item);
    void RemoveCuller(uint32_t id);
    // An object's position changed: moves it to its new cell and hides it at once when it left the
    // view; one moving into the last window is shown by the next pass.
    void UpdateDynamicCulling(uint32_t id);

    // The immediate view tests: always true while the switch (bOpen) is off; otherwise whether the
    // cell lies within 2 cells of the last looked-at cell.
    bool CheckInInView(int x, int z);
    bool CheckPositionInView(const Vector3& position);

    void AddCullerGroup(DynamicCuller* culler);
    void RemoveCullerGroup(DynamicCuller* culler);

    // The window pass.
    void OnUpdate(float deltaTime) override;
    void RefreshImmediately() { OnUpdate(0); }
    void SetLimitY(float y) { fLimitY = y; }

    static void SetDCSState(bool bopen) { bOpen = bopen; }
    static bool GetDCSState() { return bOpen; }

    // The group of a cell, null when it has none or no grid exists.
    DynamicCullerGroup* GetCullerGroup(int x, int z) const;

    // cullersgroup[x][z], flattened as x * maxzindex + z; empty until the first EnterBattle and
    // after ExitBattle.
    std::vector<std::unique_ptr<DynamicCullerGroup>> cullersgroup;
    int gradSize = 0;
    std::map<uint32_t, DynamicCuller*> cullers;
    IDHelper m_idHelp{0xFFFF};
    float mapSize = 500.0f;
    int maxxindex = 50;
    int maxzindex = 50;
    float xoffset = 0.0f;
    float zoffset = 0.0f;
    float xlength = 10.0f;
    float zlength = 10.0f;
    float minx = 0.0f;
    float minz = 0.0f;
    float maxx = 500.0f;
    float maxz = 500.0f;
    int sizeRange = 0;
    bool bfighting = false;
    static inline bool bOpen = false;
    int lastxindex = -1;
    int lastzindex = -1;
    std::vector<int> lastindex;  // cell keys (x * 100 + z) of the last window
    std::vector<int> currindex;  // scratch list of the next window
    bool isNewItem = false;
    float fLimitY = 24.5f;

    static int CellKey(int x, int z) { return x * 100 + z; }

private:
    friend class SignleBase<DynamicCullingSystem>;
    DynamicCullingSystem() = default;

    // A registration or move that a show or hide call made while a pass was walking cells.
    struct PendingChange {
        uint32_t id;
        bool moved;  // a move (may hide at once) rather than a new registration
    };
    struct WalkEntry {
        DynamicCuller* culler;
        uint64_t seq;
    };

    void GetCell(float x, float z, int& cellx, int& cellz);
    // The object of a record; a record whose object went back to its pool since it registered
    // loses it (logged once), so the grid never calls it.
    IDynamicCulling* ItemOf(DynamicCuller* culler);
    // After a record entered a cell: the next pass walks the cell again when it is in the last
    // window; otherwise a moved record that is shown but out of view is hidden at once.
    void AfterCellEntered(DynamicCuller* culler, bool moved);
    // Shows (or hides) the records of one cell that are not yet shown (or are shown). Walks a copy
    // of the cell's list, so the objects' calls may register, move or remove records meanwhile.
    void WalkCell(int x, int z, bool show);
    void ApplyPendingChanges();
    static bool ListHas(const std::vector<int>& list, int key);
    static bool ListRemove(std::vector<int>& list, int key);

    // Keys taken out of lastindex since the last pass. The next pass hides their shown records
    // too when the window has left them meanwhile, so such a record is never left shown.
    std::vector<int> m_rewalk;
    bool m_inPass = false;
    std::vector<PendingChange> m_pending;
    std::vector<WalkEntry> m_walk;
};

}  // namespace Saroq
