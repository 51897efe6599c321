// The walk, edge, line and grass tests of the battle map, its dynamic cells and the recorded mask
// changes. The cell tests are called many times per frame: a few array reads, no allocation.
#include <cmath>
#include <tuple>

#include "battle/GameSceneManager.h"
#include "battle/MaskGrid.h"
#include "core/XConfig.h"
#include "engine/MathUtil.h"
#include "lua/LuaObject.h"

namespace {

// Test masks of the walk tests: the image alone, static blocks, everything. Only bit 0 is ever
// set in a cell byte, so the three answer alike.
constexpr int32_t kMaskImage = 1;
constexpr int32_t kMaskStatic = 9;
constexpr int32_t kMaskAll = 11;

}  // namespace

uint16_t GameSceneManager::CHANGEPOSTOBLOCKGRID(float v) {
    if (s_patch.IsPatched(kCHANGEPOSTOBLOCKGRID)) [[unlikely]]
        return s_patch.Invoke<uint16_t>(kCHANGEPOSTOBLOCKGRID, v);
    // Divide first, then multiply, as the cells were laid out.
    return MaskGrid::PosToCell(v);
}

float GameSceneManager::CHANGEBLOCKGRIDTOPOS(int32_t c) {
    if (s_patch.IsPatched(kCHANGEBLOCKGRIDTOPOS)) [[unlikely]]
        return s_patch.Invoke<float>(kCHANGEBLOCKGRIDTOPOS, c);
    return MaskGrid::CellToPos(c);
}

uint16_t GameSceneManager::CHANGERANGETOBLOCKGRID(float v) {
    if (s_patch.IsPatched(kCHANGERANGETOBLOCKGRID)) [[unlikely]]
        return s_patch.Invoke<uint16_t>(kCHANGERANGETOBLOCKGRID, v);
    return MaskGrid::RangeToCell(v);
}

// Rows are stored upside down: with a width of 512, column 3 and row 510 give 3 + 512 * (511 -
// 510) = 515. An image 400 high holds rows 112 to 511 only. The callers take -1 as not walkable,
// which is also the answer until all three masks are present.
int32_t GameSceneManager::CellIndex(uint16_t column, uint16_t row) const {
    if (!m_pMask || !m_StaticpMask || !m_EdgeMask) return -1;
    if (column >= m_uMaskWidth || row > 511 || 511 - row >= m_uMaskHeight) return -1;
    const int32_t i = column + m_uMaskWidth * (511 - row);
    // The edge array has the edge image's size, which may be smaller than the walk image's: a
    // cell it does not cover is not known to be walkable.
    if (static_cast<size_t>(i) >= m_EdgeMask->size()) return -1;
    return i;
}

bool GameSceneManager::IsCanWalk_Mask(uint16_t column, uint16_t row, int32_t mask) {
    PATCH_SLOT_R(bool, kIsCanWalk_Mask, column, row, mask);
    const int32_t i = CellIndex(column, row);
    if (i < 0) return false;
    // An edge byte of 1 blocks whatever the mask asks for, so even a mask of 0 can fail here. The
    // static layer is tested apart from m_pMask, the one AddDynamicMask and SubDynamicMask write
    // to.
    if ((*m_EdgeMask)[i] == 1) return false;
    if (((*m_pMask)[i] & mask) != 0) return false;
    if (((*m_StaticpMask)[i] & mask) != 0) return false;
    return true;
}

bool GameSceneManager::IsCanWalk_Edge(uint16_t column, uint16_t row) {
    PATCH_SLOT_R(bool, kIsCanWalk_Edge, column, row);
    const int32_t i = CellIndex(column, row);
    return i >= 0 && (*m_EdgeMask)[i] != 1;
}

// Same test as IsCanWalk_Edge behind a slot of its own. True means the cell is known and its edge
// byte is not 1; a cell off the grid is false.
bool GameSceneManager::IsInEdge(uint16_t column, uint16_t row) {
    PATCH_SLOT_R(bool, kIsInEdge, column, row);
    const int32_t i = CellIndex(column, row);
    return i >= 0 && (*m_EdgeMask)[i] != 1;
}

bool GameSceneManager::IsCanWalk(uint16_t uX, uint16_t uY, bool bOnlyStaticBlock, bool bOnlyTgaBlock,
                                 bool bOnlyEdge) {
    PATCH_SLOT_R(bool, kIsCanWalk, uX, uY, bOnlyStaticBlock, bOnlyTgaBlock, bOnlyEdge);
    // The flags have a precedence: bOnlyEdge sets the other two aside, and bOnlyTgaBlock wins over
    // bOnlyStaticBlock.
    if (bOnlyEdge) return IsCanWalk_Edge(uX, uY);
    return IsCanWalk_Mask(uX, uY, bOnlyTgaBlock ? kMaskImage : (bOnlyStaticBlock ? kMaskStatic : kMaskAll));
}

bool GameSceneManager::IsCanWalk(float fPosX, float fPosY, bool bOnlyStaticBlock, bool bOnlyTgaBlock,
                                 bool bOnlyEdge) {
    PATCH_SLOT_R(bool, kIsCanWalk_Pos, fPosX, fPosY, bOnlyStaticBlock, bOnlyTgaBlock, bOnlyEdge);
    // The second coordinate becomes the column and the first the row. IsInEdge_XY and HasBlock
    // swap in the same way, so they agree on the cell.
    return IsCanWalk(CHANGEPOSTOBLOCKGRID(fPosY), CHANGEPOSTOBLOCKGRID(fPosX), bOnlyStaticBlock,
                     bOnlyTgaBlock, bOnlyEdge);
}

bool GameSceneManager::IsInEdge_XY(float fPosX, float fPosY) {
    PATCH_SLOT_R(bool, kIsInEdge_XY, fPosX, fPosY);
    return IsInEdge(CHANGEPOSTOBLOCKGRID(fPosY), CHANGEPOSTOBLOCKGRID(fPosX));
}

bool GameSceneManager::HasBlock(float fPosX, float fPosY, int32_t block_flag) {
    PATCH_SLOT_R(bool, kHasBlock, fPosX, fPosY, block_flag);
    // Being a plain negation, this is true as well for cells off the grid, for edge cells whatever
    // the flag, and while the masks are absent.
    return !IsCanWalk_Mask(CHANGEPOSTOBLOCKGRID(fPosY), CHANGEPOSTOBLOCKGRID(fPosX), block_flag);
}

bool GameSceneManager::SampleSegment(float fStartX, float fStartY, float fEndX, float fEndY,
                                     bool bOnlyStaticBlock, bool bOnlyTgaBlock, bool bOnlyEdge,
                                     bool answerShort, float& lastX, float& lastY) {
    // The walker in MaskGrid gets the conversions and the cell test as callbacks, so replaced
    // slots apply to the samples along the segment too.
    return MaskGrid::SampleSegment(
        fStartX, fStartY, fEndX, fEndY, m_uMaskWidth, m_uMaskHeight, answerShort,
        [](float v) { return CHANGEPOSTOBLOCKGRID(v); }, [](int32_t c) { return CHANGEBLOCKGRIDTOPOS(c); },
        [&](float x, float z, bool) { return IsCanWalk(x, z, bOnlyStaticBlock, bOnlyTgaBlock, bOnlyEdge); },
        lastX, lastY);
}

bool GameSceneManager::IsCanWalk(float fStartX, float fStartY, float fEndX, float fEndY,
                                 bool bOnlyStaticBlock, bool bOnlyTgaBlock) {
    PATCH_SLOT_R(bool, kIsCanWalk_Line, fStartX, fStartY, fEndX, fEndY, bOnlyStaticBlock, bOnlyTgaBlock);
    if (!m_pMask || !m_StaticpMask) return false;
    // A point that is not finite would never reach the end of the segment.
    if (!MaskGrid::Finite(fStartX, fStartY, fEndX, fEndY)) return false;
    float lastX, lastY;
    return SampleSegment(fStartX, fStartY, fEndX, fEndY, bOnlyStaticBlock, bOnlyTgaBlock, false, true, lastX,
                         lastY);
}

bool GameSceneManager::DetectMaskBetweenTwoPoint(float fStartX, float fStartY, float& fEndX, float& fEndY,
                                                 bool bOnlyStaticBlock, bool bOnlyTgaBlock, bool bOnlyEdge) {
    if (s_patch.IsPatched(kDetectMaskBetweenTwoPoint)) [[unlikely]] {
        // std::tie passes references, so a replacement can hand back the answer together with the
        // moved end point.
        bool ok = false;
        s_patch.Query(kDetectMaskBetweenTwoPoint, std::tie(ok, fEndX, fEndY), this, fStartX, fStartY, fEndX,
                      fEndY, bOnlyStaticBlock, bOnlyTgaBlock, bOnlyEdge);
        return ok;
    }
    // Without masks, or with a coordinate that is not finite, there is no path to sample, so the
    // end collapses onto the start.
    if (!m_pMask || !m_StaticpMask || !MaskGrid::Finite(fStartX, fStartY, fEndX, fEndY)) {
        fEndX = fStartX;
        fEndY = fStartY;
        return false;
    }
    float lastX, lastY;
    if (SampleSegment(fStartX, fStartY, fEndX, fEndY, bOnlyStaticBlock, bOnlyTgaBlock, bOnlyEdge, false,
                      lastX, lastY))
        return true;
    // The end moves only when the sampling fails; on true the caller's end point stays as passed
    // in.
    fEndX = lastX;
    fEndY = lastY;
    return false;
}

namespace {

bool GrassCell(const GameSceneManager::GrassGrid* grid, int32_t j, int32_t i) {
    if (j > 511 || i > 511) return false;
    if (!XConfig::m_bShowGrass) return false;
    if (j < 0 || i < 0) return false;
    if (!grid) return false;
    // The z cell is the outer index and the x cell the inner one. The range checks come before the
    // casts, since a negative index would become huge.
    return (*grid)[static_cast<size_t>(i)][static_cast<size_t>(j)];
}

}  // namespace

bool GameSceneManager::isInAlpha(float fX, float fZ) {
    PATCH_SLOT_R(bool, kisInAlpha, fX, fZ);
    return GrassCell(m_bAlpha.get(), MathUtil::toInt32(fX / GRASSGRIDSIZE),
                     MathUtil::toInt32(fZ / GRASSGRIDSIZE));
}

bool GameSceneManager::isInAlpha(int32_t uX, int32_t uZ) {
    PATCH_SLOT_R(bool, kisInAlpha_Int, uX, uZ);
    return GrassCell(m_bAlpha.get(), uX, uZ);
}

bool GameSceneManager::AddDynamicMask(uint16_t ux, uint16_t uy) {
    PATCH_SLOT_R(bool, kAddDynamicMask, ux, uy);
    if (ux > 511 || uy > 511) return false;
    const int32_t index = ux + 512 * (511 - uy);
    if (!m_pMask) {
        // Without a walk image the change is only remembered, and the answer is false although the
        // cell was kept. The index has the flipped rows of CellIndex at a fixed width of 512: ux =
        // 3, uy = 510 is 515.
        cacheDynamicMake.insert(index);
        return false;
    }
    // A walk image smaller than 512 x 512 does not hold every cell.
    if (static_cast<size_t>(index) >= m_pMask->size()) return false;
    (*m_pMask)[index] |= 1;
    return true;
}

// Clears bit 0 whatever set it. Additions are not counted, so one removal undoes any number of
// them; a block in m_StaticpMask still stands.
bool GameSceneManager::SubDynamicMask(uint16_t ux, uint16_t uy) {
    PATCH_SLOT_R(bool, kSubDynamicMask, ux, uy);
    if (ux > 511 || uy > 511) return false;
    const int32_t index = ux + 512 * (511 - uy);
    if (!m_pMask) {
        cacheDynamicMake.erase(index);
        return false;
    }
    if (static_cast<size_t>(index) >= m_pMask->size()) return false;
    (*m_pMask)[index] &= 0xFE;
    return true;
}

void GameSceneManager::ApplyMaskCache(const MaskInfo* info) {
    PATCH_SLOT(kApplyMaskCache, const_cast<MaskInfo*>(info));
    if (!info) return;
    // Type 0 blocks the cell, 1 frees it and other values do nothing.
    if (info->uType == 0)
        AddDynamicMask(info->uX, info->uY);
    else if (info->uType == 1)
        SubDynamicMask(info->uX, info->uY);
}

// Replays in recorded order, since for one cell block-then-free ends free and free-then-block ends
// blocked. The records stay afterwards until ClearMaskCache.
void GameSceneManager::ApplyMaskCache() {
    PATCH_SLOT(kApplyMaskCache_All);
    // By index and by copy: a replaced step may record or clear while the list is replayed.
    for (size_t i = 0; i < m_vMaskCache.size(); ++i) {
        const MaskInfo info = m_vMaskCache[i];
        ApplyMaskCache(&info);
    }
}

void GameSceneManager::AddMaskCache(const MaskInfo& info) {
    PATCH_SLOT(kAddMaskCache, const_cast<MaskInfo*>(&info));
    // Records without looking at m_bCacheMask; callers can ask for that through IfNeedCacheMask.
    m_vMaskCache.push_back(info);
}

void GameSceneManager::ClearMaskCache() {
    PATCH_SLOT(kClearMaskCache);
    m_vMaskCache.clear();
}

void GameSceneManager::SwitchMaskCache(bool bCache) {
    PATCH_SLOT(kSwitchMaskCache, bCache);
    // Only the flag changes: records already made are neither replayed nor dropped.
    m_bCacheMask = bCache;
}

bool GameSceneManager::IfNeedCacheMask() {
    PATCH_SLOT_R(bool, kIfNeedCacheMask);
    return m_bCacheMask;
}
