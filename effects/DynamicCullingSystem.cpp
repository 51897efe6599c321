/*
 * Keeps registered objects sorted into grid cells and tells them when they come into or leave the
 * area the camera rig looks at. AddCuller and UpdateDynamicCulling place records in cells;
 * OnUpdate compares the new window with the last one and walks just the cells that differ. A
 * record entering a cell of the last window takes that cell's key out of the list, which makes the
 * next pass walk it again. Objects may call back into the grid while being shown or hidden, so
 * changes made during a pass are queued and applied after it. EnterBattle must come before any
 * registration.
 */
#include "effects/DynamicCullingSystem.h"

#include <algorithm>
#include <cmath>

#include "battle/BattleCGameInterfaceManager.h"
#include "core/Logger.h"
#include "effects/DynamicCuller.h"
#include "effects/IDynamicCulling.h"
#include "engine/MathUtil.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"

namespace Saroq {

namespace {
// Cells are counted in 64 bits: a looked-at cell far off the map saturates at the int limits, and
// the window's bounds around it must not overflow.
int ClampCell(int64_t v, int count) {
    if (v < 0) return 0;
    // With a count of 0 the result is 0 or -1, and the group methods refuse both.
    if (v > count - 1) return count - 1;
    return static_cast<int>(v);
}
}  // namespace

DynamicCullingSystem::~DynamicCullingSystem() {
    for (auto& [id, culler] : cullers) culler->Release();
    cullers.clear();
}

void DynamicCullingSystem::EnterBattle() {
    maxx = mapSize;
    maxz = mapSize;
    // A map of 500 with cells of 10 gives 50 cells; rounding up keeps a partial cell at the
    // border.
    maxxindex = std::max(0, MathUtil::toInt32(std::ceil(mapSize / xlength)));
    maxzindex = std::max(0, MathUtil::toInt32(std::ceil(mapSize / zlength)));
    cullersgroup.clear();
    cullersgroup.resize(static_cast<size_t>(maxxindex) * static_cast<size_t>(maxzindex));
    bfighting = true;
}

void DynamicCullingSystem::ExitBattle() {
    bfighting = false;
    m_idHelp.Reset();
    cullersgroup.clear();
    m_rewalk.clear();
    // Taken out first: a record is never reachable through the map once it is back in its pool.
    std::map<uint32_t, DynamicCuller*> released;
    released.swap(cullers);
    for (auto& [id, culler] : released) culler->Release();
    // Entries name records by id, and ids start again, so one left over could hit a record of the
    // next battle.
    m_pending.clear();
}

uint32_t DynamicCullingSystem::AddCuller(IDynamicCulling* item) {
    if (!bfighting) return 0;
    if (item == nullptr) {
        Logger::LogError("DynamicCullingSystem.AddCuller: no object given");
        return 0;
    }
    const uint32_t id = m_idHelp.GetID();
    if (id == 0) {
        // Every id is taken: the object cannot be culled, so it stays visible.
        Logger::LogError("DynamicCullingSystem.AddCuller: no free id, the object is shown unculled");
        item->OnVisibleInCamera(true);
        return 0;
    }
    DynamicCuller* culler = DynamicCuller::Get();
    culler->isActive = false;
    culler->SetItem(item);
    const Vector3 pos = item->GetWorldPos();
    GetCell(pos.x, pos.z, culler->xindex, culler->zindex);
    AddCullerGroup(culler);
    culler->ID = id;
    // The id and the map entry must be in place before AfterCellEntered, which may queue the
    // record by id for a later lookup.
    cullers[id] = culler;
    AfterCellEntered(culler, false);
    // The record's isActive stays false here, so a pass that walks the cell for showing reports
    // true to the object once more.
    item->OnVisibleInCamera(CheckInInView(culler->xindex, culler->zindex));
    return id;
}

void DynamicCullingSystem::RemoveCuller(uint32_t id) {
    if (!bfighting) return;
    auto it = cullers.find(id);
    if (it == cullers.end()) return;
    DynamicCuller* culler = it->second;
    // Taken out of the map and the cell list before Release, because the pool may hand the record
    // out again afterwards.
    cullers.erase(it);
    RemoveCullerGroup(culler);
    culler->Release();
    m_idHelp.UnRegister(id);
}

void DynamicCullingSystem::UpdateDynamicCulling(uint32_t id) {
    auto it = cullers.find(id);
    if (it == cullers.end()) return;
    DynamicCuller* culler = it->second;
    IDynamicCulling* item = ItemOf(culler);
    if (item == nullptr) return;
    const Vector3 pos = item->GetWorldPos();
    int x = 0;
    int z = 0;
    GetCell(pos.x, pos.z, x, z);
    if (x == culler->xindex && z == culler->zindex) return;
    // Must run before the indices change, since the old cell's list is found through them.
    RemoveCullerGroup(culler);
    culler->xindex = x;
    culler->zindex = z;
    AddCullerGroup(culler);
    AfterCellEntered(culler, true);
}

void DynamicCullingSystem::AfterCellEntered(DynamicCuller* culler, bool moved) {
    if (m_inPass) {
        // The pass is replacing the window: judge against the new one when it is done.
        m_pending.push_back({culler->ID, moved});
        return;
    }
    const int key = CellKey(culler->xindex, culler->zindex);
    // Without its key the cell counts as new to the next pass and is walked for showing. isNewItem
    // forces that pass even when the camera still looks at the same cell.
    if (ListRemove(lastindex, key)) {
        m_rewalk.push_back(key);
        isNewItem = true;
        return;
    }
    // A new registration needs no hiding here, as AddCuller reports its visibility itself.
    if (!moved || !culler->isActive) return;
    if (CheckInInView(culler->xindex, culler->zindex)) return;
    culler->isActive = false;
    if (IDynamicCulling* item = ItemOf(culler)) item->OnVisibleInCamera(false);
}

bool DynamicCullingSystem::CheckInInView(int x, int z) {
    if (!bOpen) return true;
    const int64_t lx = lastxindex;
    const int64_t lz = lastzindex;
    // With the last cell at (10, 0) on a 50 by 50 grid, x from 8 to 12 and z from 0 to 2 pass. The
    // range stays 2 even when the pass used the wider window.
    return x >= std::max<int64_t>(0, lx - 2) && x <= std::min<int64_t>(lx + 2, maxxindex - 1) &&
           z >= std::max<int64_t>(0, lz - 2) && z <= std::min<int64_t>(lz + 2, maxzindex - 1);
}

bool DynamicCullingSystem::CheckPositionInView(const Vector3& position) {
    if (!bOpen) return true;
    int x = 0;
    int z = 0;
    // GetCell clamps to the grid, so a position off the map is judged by the nearest border cell.
    GetCell(position.x, position.z, x, z);
    return CheckInInView(x, z);
}

DynamicCullerGroup* DynamicCullingSystem::GetCullerGroup(int x, int z) const {
    if (x < 0 || z < 0 || x >= maxxindex || z >= maxzindex) return nullptr;
    const size_t i = static_cast<size_t>(x) * static_cast<size_t>(maxzindex) + static_cast<size_t>(z);
    return i < cullersgroup.size() ? cullersgroup[i].get() : nullptr;
}

void DynamicCullingSystem::AddCullerGroup(DynamicCuller* culler) {
    const int x = culler->xindex;
    const int z = culler->zindex;
    if (x < 0 || z < 0 || x >= maxxindex || z >= maxzindex) return;
    const size_t i = static_cast<size_t>(x) * static_cast<size_t>(maxzindex) + static_cast<size_t>(z);
    if (i >= cullersgroup.size()) return;  // no grid outside a battle
    auto& slot = cullersgroup[i];
    if (!slot) slot = std::make_unique<DynamicCullerGroup>();
    slot->group.push_back(culler);
}

void DynamicCullingSystem::RemoveCullerGroup(DynamicCuller* culler) {
    DynamicCullerGroup* g = GetCullerGroup(culler->xindex, culler->zindex);
    if (g == nullptr) return;
    auto it = std::find(g->group.begin(), g->group.end(), culler);
    if (it != g->group.end()) g->group.erase(it);
}

void DynamicCullingSystem::GetCell(float x, float z, int& cellx, int& cellz) {
    // Widens the recorded bounds, which play no part in choosing the cell. With no offset and
    // cells of 10, x = 30 is cell 3, and x = 612 is clamped to 49 on a grid of 50.
    minx = std::min(minx, x);
    minz = std::min(minz, z);
    maxx = std::max(maxx, x);
    maxz = std::max(maxz, z);
    cellx = ClampCell(MathUtil::toInt32((x + xoffset) / xlength), maxxindex);
    cellz = ClampCell(MathUtil::toInt32((z + zoffset) / zlength), maxzindex);
}

IDynamicCulling* DynamicCullingSystem::ItemOf(DynamicCuller* culler) {
    IDynamicCulling* item = culler->LiveItem();
    if (item == nullptr && culler->item != nullptr) {
        Logger::LogError(
            "DynamicCullingSystem: the object of culler {0} was released without leaving the grid",
            culler->ID);
        // Only the object is dropped; the record stays in the map and its cell until its id is
        // removed or the battle ends.
        culler->item = nullptr;
    }
    return item;
}

void DynamicCullingSystem::OnUpdate(float deltaTime) {
    SignleBase<DynamicCullingSystem>::OnUpdate(deltaTime);
    if (!bfighting) return;
    // A pass started by an object's own show or hide call (through RefreshImmediately) would
    // rebuild the window lists under the running pass; the running pass covers it.
    if (m_inPass) return;
    SceneObject* rig = BattleCGameInterfaceManager::cameraParentObj.get();
    if (rig == nullptr) return;

    const Transform* t = rig->transform();
    const Vector3 p = t->position();
    const Vector3 f = t->forward();
    const float theta = Vector3::angle(f, Vector3::down());
    // Looking straight down gives an angle and a distance of 0, so the cell is the one below the
    // rig; at a height of 20 and 45 degrees d is 20.
    const float d = p.y * std::tan(theta * 0.017453292f);
    const int lx = MathUtil::toInt32((p.x + d * f.x + xoffset) / xlength);
    const int lz = MathUtil::toInt32((p.z + d * f.z + zoffset) / zlength);
    if (lx == lastxindex && lz == lastzindex && !isNewItem) return;

    // A radius of 4 covers up to 81 cells, one of 2 up to 25. Crossing the height limit does not
    // start a pass, so the new radius waits for the next one.
    const int64_t r = p.y > fLimitY ? 4 : 2;
    lastxindex = lx;
    lastzindex = lz;
    currindex.clear();
    // Cleared before walking, so a request made by an object's call during the walk survives.
    isNewItem = false;
    m_inPass = true;

    // Empty when the looked-at cell lies far enough off the map.
    const int64_t x0 = std::max<int64_t>(0, int64_t(lx) - r);
    const int64_t x1 = std::min<int64_t>(int64_t(lx) + r, int64_t(maxxindex) - 1);
    const int64_t z0 = std::max<int64_t>(0, int64_t(lz) - r);
    const int64_t z1 = std::min<int64_t>(int64_t(lz) + r, int64_t(maxzindex) - 1);
    for (int64_t x = x0; x <= x1; ++x) {
        for (int64_t z = z0; z <= z1; ++z) {
            const int key = CellKey(static_cast<int>(x), static_cast<int>(z));
            // Cells without records are listed too, so that a record entering one later finds the
            // key and asks for a walk.
            currindex.push_back(key);
            if (ListHas(lastindex, key)) continue;
            WalkCell(static_cast<int>(x), static_cast<int>(z), true);
        }
    }
    // By index: an object's call may take keys out of the list meanwhile.
    for (size_t i = 0; i < lastindex.size(); ++i) {
        const int key = lastindex[i];
        // Splits the key again: 1234 is cell (12, 34). This needs z to stay below 100.
        if (ListHas(currindex, key)) continue;
        WalkCell(key / 100, key % 100, false);
    }
    for (size_t i = 0; i < m_rewalk.size(); ++i) {
        const int key = m_rewalk[i];
        if (ListHas(currindex, key)) continue;
        WalkCell(key / 100, key % 100, false);
    }
    m_rewalk.clear();
    lastindex.swap(currindex);
    // Must be cleared before the queue is applied, or AfterCellEntered would queue each change
    // again and the loop there would not end.
    m_inPass = false;
    ApplyPendingChanges();
}

void DynamicCullingSystem::WalkCell(int x, int z, bool show) {
    DynamicCullerGroup* g = GetCullerGroup(x, z);
    if (g == nullptr || g->group.empty()) return;
    // A nested walk (from an object's call) finds the scratch list taken and uses its own.
    std::vector<WalkEntry> walk = std::move(m_walk);
    walk.clear();
    // The use number is noted with the pointer because a released record can come back from the
    // pool as another registration.
    for (DynamicCuller* c : g->group) walk.push_back({c, c->usingSeq});
    for (const WalkEntry& e : walk) {
        DynamicCuller* c = e.culler;
        // Released, or moved to another cell, by an earlier call of this walk.
        if (c->usingSeq != e.seq || c->xindex != x || c->zindex != z) continue;
        if (c->isActive == show) continue;
        IDynamicCulling* item = ItemOf(c);
        if (item == nullptr) continue;
        // Set before the call, since the object may release or move its record in it and a later
        // write could land on a reused record.
        c->isActive = show;
        item->OnVisibleInCamera(show);
    }
    walk.clear();
    // Hands the storage back for the next walk.
    m_walk = std::move(walk);
}

void DynamicCullingSystem::ApplyPendingChanges() {
    while (!m_pending.empty()) {
        std::vector<PendingChange> pending;
        // The batch is taken out first: a hide call below can start a pass that adds to and
        // empties m_pending while this loop runs.
        pending.swap(m_pending);
        for (const PendingChange& change : pending) {
            auto it = cullers.find(change.id);
            // The record was removed after the change was queued.
            if (it == cullers.end()) continue;
            AfterCellEntered(it->second, change.moved);
        }
    }
}

bool DynamicCullingSystem::ListHas(const std::vector<int>& list, int key) {
    return std::find(list.begin(), list.end(), key) != list.end();
}

bool DynamicCullingSystem::ListRemove(std::vector<int>& list, int key) {
    auto it = std::find(list.begin(), list.end(), key);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

}  // namespace Saroq
