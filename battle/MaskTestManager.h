#pragma once
// A stand-alone copy of the battle map's walk grid for test scenes: it loads a map's walk image
// and answers the same walk and line tests, without the edge grid, the light or the vision.
// Nothing in the battle uses it. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "battle/MaskGrid.h"
#include "core/MonoSingleton.h"
#include "net/MaskInfo.h"

class MaskTestManager : public MonoSingleton<MaskTestManager> {
    ENGINE_COMPONENT(MaskTestManager)

public:
    static constexpr float MAPTILESIZE = MaskGrid::kTileSize;
    static constexpr float AREA2GRID = MaskGrid::kCellsPerTile;
    static constexpr float BLOCKGRIDSIZE = MAPTILESIZE / AREA2GRID;
    static constexpr int32_t MISTHEIGHTWIDTH = 512;
    static constexpr int32_t MISTHEIGHTWIDTHHALF = 256;
    static constexpr int32_t MISTGRIDCOUNT = 262144;
    static constexpr int32_t MIST_MAXNUM = 500;
    static constexpr int32_t MINMISTVALUE = 128;
    static constexpr int32_t MISTRAWLENGTH = 8388608;
    static inline int32_t MISTSTARTINDEX = 128;
    static inline int32_t MISTENDINDEX = 384;

    // Recording off, recorded changes and the walk and grass grids dropped, then the walk image
    // of the mask the scripts name (callback 76; an unbound callback raises into the caller).
    void LoadBattleScene(int32_t mapID);
    void LoadDynamicMask(const std::string& texPath);
    void OnBlockLoaded(const std::string& path, Object* obj);
    void OnLoadMapFinish() {}

    bool IsCanWalk_Mask(uint16_t column, uint16_t row, int32_t mask) const;
    bool IsCanWalk(uint16_t uX, uint16_t uY, bool bOnlyStaticBlock, bool bOnlyTgaBlock) const;
    bool IsCanWalk(float fPosX, float fPosY, bool bOnlyStaticBlock, bool bOnlyTgaBlock) const;
    // The end sample counts static blocks and not the image alone; the others the caller's flags.
    bool IsCanWalk(float fStartX, float fStartY, float fEndX, float fEndY, bool bOnlyStaticBlock,
                   bool bOnlyTgaBlock) const;
    // Every sample counts static blocks and not the image alone.
    bool DetectMaskBetweenTwoPoint(float fStartX, float fStartY, float& fEndX, float& fEndY) const;
    bool HasBlock(float fPosX, float fPosY, int32_t block_flag) const;
    // No grass loader exists here: always false.
    bool isInAlpha(float fX, float fZ) const;
    bool isInAlpha(int32_t uX, int32_t uZ) const;

    bool AddDynamicMask(uint16_t ux, uint16_t uy);
    bool SubDynamicMask(uint16_t ux, uint16_t uy);
    void ApplyMaskCache(const MaskInfo* info);
    void ApplyMaskCache();
    void AddMaskCache(const MaskInfo& info) { m_vMaskCache.push_back(info); }
    void ClearMaskCache() { m_vMaskCache.clear(); }
    void SwitchMaskCache(bool bCache) { m_bCacheMask = bCache; }
    bool IfNeedCacheMask() const { return m_bCacheMask; }
    const std::vector<uint8_t>* GetCollisionPixels() const { return m_pMask ? &*m_pMask : nullptr; }

    static uint16_t CHANGEPOSTOBLOCKGRID(float v) { return MaskGrid::PosToCell(v); }
    static float CHANGEBLOCKGRIDTOPOS(int32_t c) { return MaskGrid::CellToPos(c); }
    static uint16_t CHANGERANGETOBLOCKGRID(float v) { return MaskGrid::RangeToCell(v); }

    std::optional<std::vector<uint8_t>> m_StaticpMask;
    std::optional<std::vector<uint8_t>> m_pMask;
    int32_t m_uMaskWidth = 0;
    int32_t m_uMaskHeight = 0;
    std::unique_ptr<MaskGrid::GrassGrid> m_bAlpha;
    std::set<int32_t> cacheDynamicMake;
    std::vector<MaskInfo> m_vMaskCache;
    bool m_bCacheMask = false;
    std::vector<uint8_t> m_nVisiable;  // declared for the scripts' view; never filled

private:
    bool Sample(float fStartX, float fStartY, float fEndX, float fEndY, bool bOnlyStaticBlock,
                bool bOnlyTgaBlock, bool answerShort, float& lastX, float& lastY) const;
    bool SetDynamic(uint16_t ux, uint16_t uy, bool add);
};

// A component of test scenes that points at the test manager; it has no behaviour of its own.
class WalkMaskTest : public Behaviour {
    ENGINE_COMPONENT(WalkMaskTest)
public:
    WeakRef<MaskTestManager> manager;
};
