/*
 * Decodes one walk mask image into two byte grids, one that dynamic blocks change and one they
 * leave alone, and answers cell, point and segment walk tests from both. A cell is walkable when
 * the asked bits are clear in both grids. Dynamic changes made before the image arrives wait in
 * cacheDynamicMake and are merged on load; walk tests answer false while the changeable grid is
 * absent.
 */
#include "battle/MaskTestManager.h"

#include "kits/fow/FogOfWarSystem.h"

#include <tuple>

#include "core/CSharpCallLuaUtil.h"
#include "core/Logger.h"
#include "engine/Texture.h"
#include "resources/AssetsManager.h"

namespace {

constexpr int32_t kMaskImage = 1;
constexpr int32_t kMaskStatic = 9;
constexpr int32_t kMaskAll = 11;

// The image flag wins when both are set. A cell holding 8 passes mask 1 but fails 9 and 11; one
// holding 2 fails only 11. Bit 1, which loading and dynamic changes write, is in all three.
int32_t TestMask(bool bOnlyStaticBlock, bool bOnlyTgaBlock) {
    return bOnlyTgaBlock ? kMaskImage : (bOnlyStaticBlock ? kMaskStatic : kMaskAll);
}

}  // namespace

void MaskTestManager::LoadBattleScene(int32_t mapID) {
    SwitchMaskCache(false);
    ClearMaskCache();
    // Without this grid, dynamic changes are queued for the next image instead of altering the old
    // map's cells.
    m_pMask.reset();
    m_bAlpha.reset();
    std::string maskName;
    float x = 0, y = 0, z = 0;  // the light direction, which test scenes do not use
    CSharpCallLuaUtil::FunLuaFuncation(eGameLUAInteractionType::eDC_GetWorldMapData_Info,
                                       std::tie(maskName, x, y, z), mapID);
    LoadDynamicMask(maskName);
}

void MaskTestManager::LoadDynamicMask(const std::string& texPath) {
    // Held weakly because the load may finish after this component is gone.
    WeakRef<MaskTestManager> self(this);
    Saroq::AssetsManager::Instance()->LoadAssets(
        "GameResources/texture/walkmask/" + texPath + "_walkmask.tga",
        [self](const std::string& path, Object* obj) {
            if (MaskTestManager* m = self.get()) m->OnBlockLoaded(path, obj);
        },
        false, 20, false);
}

void MaskTestManager::OnBlockLoaded(const std::string& path, Object* obj) {
    Texture2D* t = MaskGrid::MaskImage(obj);
    // A failed load leaves the grids and the queued cells as they were.
    if (!t) {
        Logger::LogError("加载Mask贴图失败");
        return;
    }
    std::vector<uint8_t> pixels = MaskGrid::SetPixels(*t);
    m_uMaskWidth = t->width();
    m_uMaskHeight = t->height();
    // Copied before the queued blocks are merged, so removing a dynamic block later cannot open a
    // cell the image itself blocks.
    m_StaticpMask = pixels;
    m_pMask = std::move(pixels);
    for (int32_t index : cacheDynamicMake)
        if (index >= 0 && static_cast<size_t>(index) < m_pMask->size()) (*m_pMask)[index] |= 1;
    cacheDynamicMake.clear();
    // Sent last, so a listener reading the grid finds the queued blocks already in it.
    FogOfWarSystem::Instance()->NotifyStaticDataReady();
}

bool MaskTestManager::IsCanWalk_Mask(uint16_t column, uint16_t row, int32_t mask) const {
    if (!m_pMask || !m_StaticpMask) return false;
    // Rows run opposite to the pixel rows: column 3, row 510 of a 512-wide image is pixel 3 + 512
    // * 1 = 515. Testing row first keeps 511 - row from going negative. In a 256-high image, rows
    // 0 to 255 fall outside and count as blocked.
    if (column >= m_uMaskWidth || row > 511 || 511 - row >= m_uMaskHeight) return false;
    const size_t i = column + static_cast<size_t>(m_uMaskWidth) * static_cast<size_t>(511 - row);
    return ((*m_pMask)[i] & mask) == 0 && ((*m_StaticpMask)[i] & mask) == 0;
}

bool MaskTestManager::IsCanWalk(uint16_t uX, uint16_t uY, bool bOnlyStaticBlock, bool bOnlyTgaBlock) const {
    return IsCanWalk_Mask(uX, uY, TestMask(bOnlyStaticBlock, bOnlyTgaBlock));
}

bool MaskTestManager::IsCanWalk(float fPosX, float fPosY, bool bOnlyStaticBlock, bool bOnlyTgaBlock) const {
    // The second coordinate picks the column and the first the row: (8.4, 4.4) is column 5, row
    // 10.
    return IsCanWalk(CHANGEPOSTOBLOCKGRID(fPosY), CHANGEPOSTOBLOCKGRID(fPosX), bOnlyStaticBlock,
                     bOnlyTgaBlock);
}

bool MaskTestManager::HasBlock(float fPosX, float fPosY, int32_t block_flag) const {
    // A point outside the image, or any point before loading, also counts as blocked.
    return !IsCanWalk_Mask(CHANGEPOSTOBLOCKGRID(fPosY), CHANGEPOSTOBLOCKGRID(fPosX), block_flag);
}

bool MaskTestManager::Sample(float fStartX, float fStartY, float fEndX, float fEndY, bool bOnlyStaticBlock,
                             bool bOnlyTgaBlock, bool answerShort, float& lastX, float& lastY) const {
    return MaskGrid::SampleSegment(
        fStartX, fStartY, fEndX, fEndY, m_uMaskWidth, m_uMaskHeight, answerShort, MaskGrid::PosToCell,
        MaskGrid::CellToPos,
        [&](float x, float z, bool last) {
            return last ? IsCanWalk(x, z, true, false) : IsCanWalk(x, z, bOnlyStaticBlock, bOnlyTgaBlock);
        },
        lastX, lastY);
}

bool MaskTestManager::IsCanWalk(float fStartX, float fStartY, float fEndX, float fEndY, bool bOnlyStaticBlock,
                                bool bOnlyTgaBlock) const {
    if (!m_pMask || !m_StaticpMask) return false;
    // With an infinite end, no sample could exceed the segment's length, the condition that ends
    // the sampling.
    if (!MaskGrid::Finite(fStartX, fStartY, fEndX, fEndY)) return false;
    float lastX, lastY;
    return Sample(fStartX, fStartY, fEndX, fEndY, bOnlyStaticBlock, bOnlyTgaBlock, true, lastX, lastY);
}

bool MaskTestManager::DetectMaskBetweenTwoPoint(float fStartX, float fStartY, float& fEndX,
                                                float& fEndY) const {
    if (!m_pMask || !m_StaticpMask || !MaskGrid::Finite(fStartX, fStartY, fEndX, fEndY)) {
        fEndX = fStartX;
        fEndY = fStartY;
        return false;
    }
    float lastX, lastY;
    // The end is changed only on failure. If the third sample is blocked, 0.06 units along, the
    // end moves back to the second, 0.04 from the start.
    if (Sample(fStartX, fStartY, fEndX, fEndY, true, false, false, lastX, lastY)) return true;
    fEndX = lastX;
    fEndY = lastY;
    return false;
}

bool MaskTestManager::isInAlpha(float fX, float fZ) const {
    return isInAlpha(MathUtil::toInt32(fX / 0.64f), MathUtil::toInt32(fZ / 0.64f));
}

bool MaskTestManager::isInAlpha(int32_t uX, int32_t uZ) const {
    // Negative values are refused before the casts to size_t, which would turn them into huge
    // indexes.
    if (uX > 511 || uZ > 511 || uX < 0 || uZ < 0 || !m_bAlpha) return false;
    return (*m_bAlpha)[static_cast<size_t>(uZ)][static_cast<size_t>(uX)];
}

bool MaskTestManager::SetDynamic(uint16_t ux, uint16_t uy, bool add) {
    if (ux > 511 || uy > 511) return false;
    const int32_t index = ux + 512 * (511 - uy);
    // Here false means the change was queued, not applied. The set keeps an index once, so one
    // removal cancels any number of earlier adds.
    if (!m_pMask) {
        if (add)
            cacheDynamicMake.insert(index);
        else
            cacheDynamicMake.erase(index);
        return false;
    }
    if (static_cast<size_t>(index) >= m_pMask->size()) return false;
    // The bit is a flag, not a count: one removal clears a cell added twice. The other bits stay.
    if (add)
        (*m_pMask)[index] |= 1;
    else
        (*m_pMask)[index] &= 0xFE;
    return true;
}

bool MaskTestManager::AddDynamicMask(uint16_t ux, uint16_t uy) {
    return SetDynamic(ux, uy, true);
}

bool MaskTestManager::SubDynamicMask(uint16_t ux, uint16_t uy) {
    return SetDynamic(ux, uy, false);
}

// Type 0 adds a block and type 1 removes it; other types are ignored.
void MaskTestManager::ApplyMaskCache(const MaskInfo* info) {
    if (!info) return;
    if (info->uType == 0)
        AddDynamicMask(info->uX, info->uY);
    else if (info->uType == 1)
        SubDynamicMask(info->uX, info->uY);
}

// Replays in recorded order, so an add followed by a removal leaves the cell's dynamic bit clear.
// The list is kept, and a second call replays it all again.
void MaskTestManager::ApplyMaskCache() {
    for (size_t i = 0; i < m_vMaskCache.size(); ++i) {
        const MaskInfo info = m_vMaskCache[i];
        ApplyMaskCache(&info);
    }
}
