#pragma once
// The battle map: the walk, edge and grass grids read from the current map's mask images, the
// dynamic blocked cells the battle server adds and removes, the walk and line tests that movement,
// path search, dashes and the scripts ask, and the scene's main light. Main thread only.
//
// Geometry: the ground is the world's X/Z plane. A world point (x, z) lies in column cell(z) and
// row cell(x) of the walk and edge grids, rows counted from the top of the mask image; the byte of
// a cell is at column + width x (511 - row) (the arrays are in pixel order, bottom row first).
// The grass grid is not swapped: grass row trunc(z / 0.64), column trunc(x / 0.64).
//
// Not yet here: the vision grid and its worker, and the fog of war (the per-frame update and
// ExitMap would drive it; the walk image's decoding would announce the map to it).
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "battle/MaskGrid.h"
#include "core/Singleton.h"
#include "engine/Object.h"
#include "engine/Vector3.h"
#include "lua/LuaPatch.h"
#include "net/MaskInfo.h"

class Light;

class GameSceneManager : public Singleton<GameSceneManager> {
public:
    // World units of one map tile, and cells per tile.
    static constexpr float MAPTILESIZE = MaskGrid::kTileSize;
    static constexpr float AREA2GRID = MaskGrid::kCellsPerTile;
    // World units of one cell, computed in single precision (0.79999995, not 0.8).
    static constexpr float BLOCKGRIDSIZE = MAPTILESIZE / AREA2GRID;
    static constexpr int32_t MISTHEIGHTWIDTH = 512;
    static constexpr int32_t MISTHEIGHTWIDTHHALF = 256;
    static constexpr int32_t MISTGRIDCOUNT = 262144;
    static constexpr int32_t MIST_MAXNUM = 500;
    static constexpr int32_t MINMISTVALUE = 128;
    static constexpr int32_t MISTRAWLENGTH = 8388608;
    // The vision window (first and one-past-last row and column); the scripts may move it.
    static inline int32_t MISTSTARTINDEX = 128;
    static inline int32_t MISTENDINDEX = 384;
    // World units of one grass cell.
    static constexpr float GRASSGRIDSIZE = 0.64f;

    using GrassGrid = MaskGrid::GrassGrid;

    // Loading and leaving.
    // Asks the scripts (callback 76) for the map's mask name and light direction, then starts the
    // mask loads. An unbound callback raises into the caller, and nothing after the query runs.
    void LoadBattleScene(int32_t mapID);
    void LoadDynamicMask(const std::string& texPath);
    void OnBlockLoaded(const std::string& path, Object* obj);
    void OnEdgeLoaded(const std::string& path, Object* obj);
    void LoadGrassMask(const std::string& texPath);
    void OnGrassMaskLoaded(const std::string& path, Object* obj);
    // Drops the walk, static and grass grids (the edge grid stays until replaced), the early
    // dynamic cells and the light.
    void ExitMap();
    void OnUpdate(float deltatime) override;

    // Tests. A missing grid or a cell outside it answers false (HasBlock true).
    bool IsCanWalk_Mask(uint16_t column, uint16_t row, int32_t mask);
    bool IsCanWalk_Edge(uint16_t column, uint16_t row);
    bool IsInEdge(uint16_t column, uint16_t row);
    bool IsCanWalk(uint16_t uX, uint16_t uY, bool bOnlyStaticBlock, bool bOnlyTgaBlock, bool bOnlyEdge);
    // fPosX is world x, fPosY world z.
    bool IsCanWalk(float fPosX, float fPosY, bool bOnlyStaticBlock, bool bOnlyTgaBlock, bool bOnlyEdge);
    bool IsInEdge_XY(float fPosX, float fPosY);
    bool HasBlock(float fPosX, float fPosY, int32_t block_flag);
    // Every sample of the segment, one each 0.02 world units, walkable.
    bool IsCanWalk(float fStartX, float fStartY, float fEndX, float fEndY, bool bOnlyStaticBlock,
                   bool bOnlyTgaBlock);
    // True when the whole segment is walkable; otherwise false with the end moved back to the last
    // walkable sample.
    bool DetectMaskBetweenTwoPoint(float fStartX, float fStartY, float& fEndX, float& fEndY,
                                   bool bOnlyStaticBlock, bool bOnlyTgaBlock, bool bOnlyEdge);
    bool isInAlpha(float fX, float fZ);
    bool isInAlpha(int32_t uX, int32_t uZ);

    // Dynamic cells and recorded changes.
    bool AddDynamicMask(uint16_t ux, uint16_t uy);
    bool SubDynamicMask(uint16_t ux, uint16_t uy);
    // Type 0 blocks the cell, 1 frees it; other types and null change nothing.
    void ApplyMaskCache(const MaskInfo* info);
    void ApplyMaskCache();
    void AddMaskCache(const MaskInfo& info);
    void ClearMaskCache();
    void SwitchMaskCache(bool bCache);
    bool IfNeedCacheMask();

    // Light, bullets and the grid array.
    void OnLoadMapFinish();
    void InitGameLight();
    void ClearLight();
    Light* GetLight();
    void SetLightDir(float x, float y, float z);
    void AddMapMaskBullet(uint32_t id, Vector3 pos);
    void RemoveMapMaskBullet(uint32_t id);
    void ClearMapMaskBullet();
    // The walk grid (image plus dynamic cells), or null.
    const std::vector<uint8_t>* GetCollisionPixels();

    // Cell conversions, all in single precision.
    static uint16_t CHANGEPOSTOBLOCKGRID(float v);
    static float CHANGEBLOCKGRIDTOPOS(int32_t c);
    static uint16_t CHANGERANGETOBLOCKGRID(float v);

    // Fields, in the order the map keeps them.
    std::optional<std::vector<uint8_t>> m_EdgeMask;     // 1 on edge cells
    std::optional<std::vector<uint8_t>> m_StaticpMask;  // the walk image alone
    std::optional<std::vector<uint8_t>> m_pMask;        // the walk image plus the dynamic cells
    int32_t m_uMaskWidth = 0;
    int32_t m_uMaskHeight = 0;
    std::unique_ptr<GrassGrid> m_bAlpha;
    Vector3 lightDir;
    int32_t CurMapID = 0;
    std::set<int32_t> cacheDynamicMake;  // dynamic cells that came while no walk grid was loaded
    std::vector<MaskInfo> m_vMaskCache;
    bool m_bCacheMask = false;
    std::map<uint32_t, Vector3> mapMaskBullet;
    std::string LightPath = "Directional Light_main";
    WeakRef<Light> mLight;
    bool IsInitLight = false;

    enum Op {
        kCtor,
        kLoadBattleScene,
        kLoadDynamicMask,
        kOnBlockLoaded,
        kOnEdgeLoaded,
        kLoadGrassMask,
        kOnGrassMaskLoaded,
        kExitMap,
        kOnUpdate,
        kIsCanWalk_Mask,
        kIsCanWalk_Edge,
        kIsInEdge,
        kIsCanWalk,
        kIsCanWalk_Pos,
        kIsInEdge_XY,
        kHasBlock,
        kIsCanWalk_Line,
        kDetectMaskBetweenTwoPoint,
        kisInAlpha,
        kisInAlpha_Int,
        kAddDynamicMask,
        kSubDynamicMask,
        kApplyMaskCache,
        kApplyMaskCache_All,
        kAddMaskCache,
        kClearMaskCache,
        kSwitchMaskCache,
        kIfNeedCacheMask,
        kOnLoadMapFinish,
        kInitGameLight,
        kClearLight,
        kGetLight,
        kSetLightDir,
        kAddMapMaskBullet,
        kRemoveMapMaskBullet,
        kClearMapMaskBullet,
        kGetCollisionPixels,
        kCHANGEPOSTOBLOCKGRID,
        kCHANGEBLOCKGRIDTOPOS,
        kCHANGERANGETOBLOCKGRID,
    };
    // Overloads carry distinct names: "IsCanWalk" is the cell form, "IsCanWalk_Pos" the point form,
    // "IsCanWalk_Line" the segment form, "isInAlpha_Int" the cell-index grass test and
    // "ApplyMaskCache_All" the replay of every recorded change.
    static inline LuaPatchTableOf s_patch{"GameSceneManager",
                                          ".ctor",
                                          "LoadBattleScene",
                                          "LoadDynamicMask",
                                          "OnBlockLoaded",
                                          "OnEdgeLoaded",
                                          "LoadGrassMask",
                                          "OnGrassMaskLoaded",
                                          "ExitMap",
                                          "OnUpdate",
                                          "IsCanWalk_Mask",
                                          "IsCanWalk_Edge",
                                          "IsInEdge",
                                          "IsCanWalk",
                                          "IsCanWalk_Pos",
                                          "IsInEdge_XY",
                                          "HasBlock",
                                          "IsCanWalk_Line",
                                          "DetectMaskBetweenTwoPoint",
                                          "isInAlpha",
                                          "isInAlpha_Int",
                                          "AddDynamicMask",
                                          "SubDynamicMask",
                                          "ApplyMaskCache",
                                          "ApplyMaskCache_All",
                                          "AddMaskCache",
                                          "ClearMaskCache",
                                          "SwitchMaskCache",
                                          "IfNeedCacheMask",
                                          "OnLoadMapFinish",
                                          "InitGameLight",
                                          "ClearLight",
                                          "GetLight",
                                          "SetLightDir",
                                          "AddMapMaskBullet",
                                          "RemoveMapMaskBullet",
                                          "ClearMapMaskBullet",
                                          "GetCollisionPixels",
                                          "CHANGEPOSTOBLOCKGRID",
                                          "CHANGEBLOCKGRIDTOPOS",
                                          "CHANGERANGETOBLOCKGRID"};

private:
    friend class Singleton<GameSceneManager>;
    GameSceneManager();

    // Where a walk test finds the cell: its byte index, or -1 when a grid is missing or the cell
    // lies outside the walk image.
    int32_t CellIndex(uint16_t column, uint16_t row) const;
    // The sampling shared by the segment tests: answers whether every sample is walkable and, when
    // one is not, the last walkable sample (the start when the first is blocked).
    bool SampleSegment(float fStartX, float fStartY, float fEndX, float fEndY, bool bOnlyStaticBlock,
                       bool bOnlyTgaBlock, bool bOnlyEdge, bool answerShort, float& lastX, float& lastY);

    std::vector<uint8_t> m_patchedPixels;  // what a replaced GetCollisionPixels answered
};
