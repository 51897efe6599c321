/*
 * Makes the battle map, its mask-change records and its main light available to Lua scripts. Bind
 * registers three classes in the given environment; a script gets the map from Instance and calls
 * it through small lambdas that forward to the C++ methods, so the checks made there hold for
 * script calls too. Some map fields are exposed directly, and writing one of those runs no method.
 * Bind has to run before a script uses any of these names.
 */
#include "battle/GameSceneManagerBindings.h"

#include <memory>
#include <optional>
#include <string>

#include "battle/GameSceneManager.h"
#include "engine/Light.h"
#include "engine/Texture.h"
#include "lua/LuaClass.h"
#include "lua/LuaEnv.h"

namespace GameSceneManagerBindings {

// The lambdas registered here capture nothing, so they stay valid after Bind returns and keep no
// state between calls. The map is passed in as an argument each time.
void Bind(LuaEnv& env) {
    // New hands over a unique_ptr, so the record belongs to the receiving side and nothing here
    // keeps a pointer to it. The three fields are writable because a script fills them in before
    // passing the record to AddMaskCache or ApplyMaskCache.
    LuaClass<MaskInfo>(env, "MaskInfo")
        .Static("New", [] { return std::make_unique<MaskInfo>(); })
        .Field("uType", &MaskInfo::uType)
        .Field("uX", &MaskInfo::uX)
        .Field("uY", &MaskInfo::uY);

    // Only getters and no New: scripts read a light they got from the map's GetLight, and cannot
    // create one or change its values through this class.
    LuaClass<Light>(env, "Light")
        .Property("direction", [](Light& l) { return l.direction(); })
        .Property("intensity", [](Light& l) { return l.intensity(); });

    using G = GameSceneManager;
    // The lambdas spell out their argument types, which selects the C++ overload; a bare pointer
    // to IsCanWalk would be ambiguous. GetLight is registered as a property, unlike its
    // neighbours. Writing CurMapID loads no map, writing lightDir bypasses SetLightDir and its
    // patch slot, and LightPath takes effect at the next InitGameLight that searches. The mask
    // size and IsInitLight are read-only because the loading code keeps them in step with the
    // grids and the light.
    LuaClass<G>(env, "GameSceneManager")
        .Static("Instance", [] { return G::Instance(); })
        .Method("LoadBattleScene", [](G& g, int32_t id) { g.LoadBattleScene(id); })
        .Method("LoadDynamicMask", [](G& g, const std::string& p) { g.LoadDynamicMask(p); })
        .Method("LoadGrassMask", [](G& g, const std::string& p) { g.LoadGrassMask(p); })
        .Method("ExitMap", [](G& g) { g.ExitMap(); })
        .Method("IsCanWalk_Mask",
                [](G& g, uint16_t c, uint16_t r, int32_t m) { return g.IsCanWalk_Mask(c, r, m); })
        .Method("IsCanWalk_Edge", [](G& g, uint16_t c, uint16_t r) { return g.IsCanWalk_Edge(c, r); })
        .Method("IsInEdge", [](G& g, uint16_t c, uint16_t r) { return g.IsInEdge(c, r); })
        // Whole numbers pick the cell form, other numbers the point form.
        .Method("IsCanWalk", LuaOverloads([](G& g, uint16_t x, uint16_t y, bool st, bool tga,
                                             bool edge) { return g.IsCanWalk(x, y, st, tga, edge); },
                                          [](G& g, float x, float z, bool st, bool tga, bool edge) {
                                              // The cell and point forms both take two numbers and
                                              // three flags, so only the kind of number separates
                                              // them: 4, 8 is taken as a cell and 4.5, 8.5 as a
                                              // world point. The segment form stands apart by its
                                              // four numbers and two flags.
                                              return g.IsCanWalk(x, z, st, tga, edge);
                                          },
                                          [](G& g, float sx, float sz, float ex, float ez, bool st,
                                             bool tga) { return g.IsCanWalk(sx, sz, ex, ez, st, tga); }))
        .Method("IsInEdge_XY", [](G& g, float x, float z) { return g.IsInEdge_XY(x, z); })
        .Method("HasBlock", [](G& g, float x, float z, int32_t flag) { return g.HasBlock(x, z, flag); })
        // The end goes in and comes back after the answer: ok, endX, endY.
        .Method("DetectMaskBetweenTwoPoint",
                [](G& g, float sx, float sz, float ex, float ez, bool st, bool tga, bool edge, float& outX,
                   float& outZ) {
                    // The method reads the segment's end from the same references it writes, so
                    // both must hold the requested end before the call.
                    outX = ex;
                    outZ = ez;
                    // If a segment from (0, 0) to (1, 0) is blocked from x = 0.5 on, samples 0.02
                    // apart give false with an end near (0.48, 0). A fully walkable segment gives
                    // true and the end as it was passed in.
                    return g.DetectMaskBetweenTwoPoint(sx, sz, outX, outZ, st, tga, edge);
                })
        .Method("isInAlpha", LuaOverloads([](G& g, int32_t x, int32_t z) { return g.isInAlpha(x, z); },
                                          [](G& g, float x, float z) { return g.isInAlpha(x, z); }))
        .Method("AddDynamicMask", [](G& g, uint16_t x, uint16_t y) { return g.AddDynamicMask(x, y); })
        .Method("SubDynamicMask", [](G& g, uint16_t x, uint16_t y) { return g.SubDynamicMask(x, y); })
        .Method("ApplyMaskCache", LuaOverloads([](G& g) { g.ApplyMaskCache(); },
                                               [](G& g, MaskInfo* info) { g.ApplyMaskCache(info); }))
        .Method("AddMaskCache", [](G& g, MaskInfo& info) { g.AddMaskCache(info); })
        .Method("ClearMaskCache", [](G& g) { g.ClearMaskCache(); })
        .Method("SwitchMaskCache", [](G& g, bool on) { g.SwitchMaskCache(on); })
        .Method("IfNeedCacheMask", [](G& g) { return g.IfNeedCacheMask(); })
        .Method("OnLoadMapFinish", [](G& g) { g.OnLoadMapFinish(); })
        .Method("InitGameLight", [](G& g) { g.InitGameLight(); })
        .Method("ClearLight", [](G& g) { g.ClearLight(); })
        .Property("GetLight", [](G& g) { return g.GetLight(); })
        .Method("SetLightDir", [](G& g, float x, float y, float z) { g.SetLightDir(x, y, z); })
        .Method("AddMapMaskBullet", [](G& g, uint32_t id, Vector3 pos) { g.AddMapMaskBullet(id, pos); })
        .Method("RemoveMapMaskBullet", [](G& g, uint32_t id) { g.RemoveMapMaskBullet(id); })
        .Method("ClearMapMaskBullet", [](G& g) { g.ClearMapMaskBullet(); })
        .Method("GetCollisionPixels",
                [](G& g) {
                    // No walk grid: none, not an empty grid.
                    const std::vector<uint8_t>* p = g.GetCollisionPixels();
                    // Copies the whole grid, 262,144 bytes for a 512 x 512 image, so scripts
                    // should not ask for it in a tight loop. Changes to the copy do not reach the
                    // walk grid; AddDynamicMask and SubDynamicMask are the entries for that.
                    return p ? std::optional<std::vector<uint8_t>>(*p) : std::nullopt;
                })
        .Method("LoadMaskData", [](G& g, const std::string& p) { g.LoadMaskData(p); })
        .Method("Begin", [](G& g) { g.Begin(); })
        .Method("End", [](G& g) { g.End(); })
        .Method("UpdateMist", [](G& g) { g.UpdateMist(); })
        .Method("GetVisibleDataByIdx", [](G& g, int32_t idx) { return g.GetVisibleDataByIdx(idx); })
        .Method("CreateViewInstance", [](G& g, uint32_t i, float x, float y, float range,
                                         bool block) { g.CreateViewInstance(i, x, y, range, block); })
        .Method("UpdateViewInstance",
                [](G& g, uint32_t i, float x, float y) { g.UpdateViewInstance(i, x, y); })
        .Method("DeleteViewInstance", [](G& g, uint32_t i) { g.DeleteViewInstance(i); })
        .Property("_texture", [](G& g) { return g._texture.get(); })
        .Static("HasFlag", [](uint32_t a, int32_t b) { return G::HasFlag(a, b); })
        .Static("MIST_ARRAY_INDEX", [](int32_t y, int32_t x) { return G::MIST_ARRAY_INDEX(y, x); })
        .Static("CHANGEPOSTOBLOCKGRID", [](float v) { return G::CHANGEPOSTOBLOCKGRID(v); })
        .Static("CHANGEBLOCKGRIDTOPOS", [](int32_t c) { return G::CHANGEBLOCKGRIDTOPOS(c); })
        .Static("CHANGERANGETOBLOCKGRID", [](float v) { return G::CHANGERANGETOBLOCKGRID(v); })
        .StaticField("MISTSTARTINDEX", &G::MISTSTARTINDEX)
        .StaticField("MISTENDINDEX", &G::MISTENDINDEX)
        .StaticProperty("MAPTILESIZE", [] { return G::MAPTILESIZE; })
        .StaticProperty("AREA2GRID", [] { return G::AREA2GRID; })
        .StaticProperty("BLOCKGRIDSIZE", [] { return G::BLOCKGRIDSIZE; })
        .StaticProperty("MISTHEIGHTWIDTH", [] { return G::MISTHEIGHTWIDTH; })
        .StaticProperty("MISTGRIDCOUNT", [] { return G::MISTGRIDCOUNT; })
        .Field("CurMapID", &G::CurMapID)
        .ReadOnlyField("m_uMaskWidth", &G::m_uMaskWidth)
        .ReadOnlyField("m_uMaskHeight", &G::m_uMaskHeight)
        .Field("lightDir", &G::lightDir)
        .Field("LightPath", &G::LightPath)
        .ReadOnlyField("IsInitLight", &G::IsInitLight)
        .Field("m_bCacheMask", &G::m_bCacheMask);
}

}  // namespace GameSceneManagerBindings
