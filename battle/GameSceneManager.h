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
// The vision grid: a background worker recomputes, pass after pass, how well the main role's side
// sees each cell of the 256 x 256 window in the middle of the grid, from the side's living units
// and a table of which cells each cell sees past the walls; the main thread uploads the latest
// finished pass into a texture. The worker reads only what the main thread hands it: the viewers
// (taken from the unit registry once per frame), the frame stamp, the window and the table.
//
// The per-frame update drives the fog of war (FOWLogic), ExitMap stops it and the walk image's
// decoding tells the fog-of-war kit that the map's static data is ready.
#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "battle/MaskGrid.h"
#include "battle/ViewInstance.h"
#include "core/Singleton.h"
#include "engine/Object.h"
#include "engine/Vector3.h"
#include "lua/LuaPatch.h"
#include "net/MaskInfo.h"

class Light;
class Texture2D;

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
    // The frame loop's step: the per-frame update (replaceable), then the frame's hand-over to a
    // running vision worker (not replaceable).
    void Update(float deltatime) override;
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

    // Vision.
    // A new vision texture, no table, and the table "mapmist/" + path + "_mist.bin" requested.
    void LoadMaskData(const std::string& path);
    // Takes the table (exactly 33,554,432 bytes while the mist switch is on), then starts the worker.
    void LoadMaskCallBack(const std::string& path, const std::shared_ptr<const std::vector<uint8_t>>& bytes);
    // Stops a running worker, then starts a new one.
    void Begin();
    // Stops the worker (a running pass finishes first) and forgets it.
    void End();
    // Uploads the latest finished pass into the vision texture, at most every 100 ms of frame stamps.
    void UpdateMist();
    // The table's little-endian word idx; 0 outside the table or without one.
    uint32_t GetVisibleDataByIdx(int32_t idx);
    static bool HasFlag(uint32_t a, int32_t b);
    static uint32_t MIST_ARRAY_INDEX(int32_t y, int32_t x);
    // Virtual views of the battle server, by its index.
    void CreateViewInstance(uint32_t uIndex, float fX, float fY, float fRange, bool bBlock);
    void UpdateViewInstance(uint32_t uIndex, float fX, float fY);
    void DeleteViewInstance(uint32_t uIndex);

    // The worker's viewers: the living units of the main role's side, as vision cells with their
    // view lengths and view-block flags, taken from the unit registry on the main thread. The
    // per-frame update does this while a worker runs; SetMistViewers hands a list over directly
    // (hasMainRole false: the passes end at once, as without a main role).
    void CollectMistViewers();
    void SetMistViewers(bool hasMainRole, std::vector<ViewInstance> viewers);
    // One pass of the worker, for callers that drive the vision without a worker (tests, tools);
    // ignored while a worker runs.
    void RunMistPass();
    bool IsMistRunning() const { return updateThread.joinable(); }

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

    // Vision fields. The worker alone touches the target and current grids, the marks and the
    // block lists while it runs.
    std::map<uint32_t, ViewInstance> m_mViewInstance;
    std::shared_ptr<const std::vector<uint8_t>> m_nVisiable;  // the table; replaced under m_tableMutex
    WeakRef<Texture2D> _texture;
    std::mutex _listmutex;
    std::mutex _showmutex;
    uint32_t _updateindex = 0;
    uint32_t _showindex = 0;
    int64_t _lastshowtime = 0;
    std::vector<uint8_t> _mistvaluet = std::vector<uint8_t>(MISTGRIDCOUNT, 0);
    std::vector<uint8_t> _mistvaluec = std::vector<uint8_t>(MISTGRIDCOUNT, 0);
    std::vector<uint8_t> _mistvaluer = std::vector<uint8_t>(MISTGRIDCOUNT, 0);
    uint32_t _viewblockcount = 0;
    std::array<BlockInfo, MIST_MAXNUM> _viewblockinfo{};
    std::array<float, MIST_MAXNUM> _viewblocklength{};
    std::jthread updateThread;
    std::vector<ViewInstance> _viewinstances;
    SBuffer _sbuffer;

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
        kLoadMaskData,
        kLoadMaskCallBack,
        kBegin,
        kEnd,
        kUpdateMist,
        kGetVisibleDataByIdx,
        kHasFlag,
        kMIST_ARRAY_INDEX,
        kCreateViewInstance,
        kUpdateViewInstance,
        kDeleteViewInstance,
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
                                          "CHANGERANGETOBLOCKGRID",
                                          "LoadMaskData",
                                          "LoadMaskCallBack",
                                          "Begin",
                                          "End",
                                          "UpdateMist",
                                          "GetVisibleDataByIdx",
                                          "HasFlag",
                                          "MIST_ARRAY_INDEX",
                                          "CreateViewInstance",
                                          "UpdateViewInstance",
                                          "DeleteViewInstance"};

    ~GameSceneManager() override;
    void Dispose() override;
    // The worker is stopped before the program ends.
    void OnApplicationQuit() override;

private:
    friend class Singleton<GameSceneManager>;
    GameSceneManager();

    void WorkerLoop(std::stop_token stop);
    void MistPass();
    // The value of one window cell for viewer `v`, from the view blocks of the pass.
    void ComputeCell(const ViewInstance& v, int32_t h, int32_t w, int32_t S, int32_t E,
                     const std::vector<uint8_t>* table);

    // Where a walk test finds the cell: its byte index, or -1 when a grid is missing or the cell
    // lies outside the walk image.
    int32_t CellIndex(uint16_t column, uint16_t row) const;
    // The sampling shared by the segment tests: answers whether every sample is walkable and, when
    // one is not, the last walkable sample (the start when the first is blocked).
    bool SampleSegment(float fStartX, float fStartY, float fEndX, float fEndY, bool bOnlyStaticBlock,
                       bool bOnlyTgaBlock, bool bOnlyEdge, bool answerShort, float& lastX, float& lastY);

    std::vector<uint8_t> m_patchedPixels;  // what a replaced GetCollisionPixels answered

    // Handed from the main thread to the worker.
    std::vector<ViewInstance> m_viewerInput;  // under _listmutex
    bool m_viewerHasMainRole = false;         // under _listmutex
    std::atomic<int64_t> m_frameStamp{0};
    // The vision window as the main thread last saw the script-writable statics.
    std::atomic<int32_t> m_windowStart{128};
    std::atomic<int32_t> m_windowEnd{384};
    void HandFrameToWorker();
    std::mutex m_tableMutex;
};
