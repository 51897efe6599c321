// Loading and leaving a map, the decoding of its mask images, the main light and the mask bullets.
#include "battle/GameSceneManager.h"

#include "battle/FOWLogic.h"
#include "battle/MaskGrid.h"

#include <tuple>

#include "core/CSharpCallLuaUtil.h"
#include "core/Logger.h"
#include "core/Tool.h"
#include "engine/Light.h"
#include "engine/MathUtil.h"
#include "engine/SceneObject.h"
#include "engine/Texture.h"
#include "kits/fow/FogOfWarSystem.h"
#include "lua/LuaObject.h"
#include "resources/AssetsManager.h"
#include "resources/LoadResultLua.h"

namespace {

// A mask name is placed between this folder and a suffix: name "a" gives
// GameResources/texture/walkmask/a_walkmask.tga.
const std::string kMaskFolder = "GameResources/texture/walkmask/";

}  // namespace

GameSceneManager::GameSceneManager() {
    // The members are already initialised at this point, so a script hook sees a complete set of
    // default fields.
    if (s_patch.IsPatched(kCtor)) [[unlikely]]
        s_patch.Call(kCtor, this);
}

void GameSceneManager::OnUpdate(float deltatime) {
    PATCH_SLOT(kOnUpdate, deltatime);
    Singleton<GameSceneManager>::OnUpdate(deltatime);
    // Saturating truncation: a non-finite delta counts as 0 ms rather than undefined behaviour.
    Battle::FOWLogic::Instance()->Update(MathUtil::toInt32(deltatime * 1000.0f));
}

void GameSceneManager::Update(float deltatime) {
    OnUpdate(deltatime);
    // The vision worker sees the frame only through what is handed to it here, outside the
    // replaceable per-frame update, so a script's replacement of that cannot stop the vision.
    if (updateThread.joinable()) HandFrameToWorker();
}

void GameSceneManager::LoadBattleScene(int32_t mapID) {
    PATCH_SLOT(kLoadBattleScene, mapID);
    // Stored before the query, so the scripts already read the new id while they answer.
    CurMapID = mapID;
    std::string maskName;
    float x = 0, y = 0, z = 0;
    CSharpCallLuaUtil::FunLuaFuncation(eGameLUAInteractionType::eDC_GetWorldMapData_Info,
                                       std::tie(maskName, x, y, z), mapID);
    SetLightDir(x, y, z);
    // The recorded changes and old grids go before the new load starts, so nothing of the previous
    // map's walk or grass grid is mixed into the new one. The edge and static grids keep their old
    // contents until the new images replace them.
    SwitchMaskCache(false);
    ClearMaskCache();
    m_pMask.reset();
    m_bAlpha.reset();
    LoadDynamicMask(maskName);
}

void GameSceneManager::LoadDynamicMask(const std::string& texPath) {
    PATCH_SLOT(kLoadDynamicMask, texPath);
    // A completion that comes after this map object was destroyed goes nowhere.
    GameSceneManager* self = this;
    // The two images are requested separately, and neither handler relies on the other having run.
    auto am = Saroq::AssetsManager::Instance();
    am->LoadAssets(
        kMaskFolder + texPath + "_walkmask.tga",
        [self](const std::string& path, Object* obj) {
            // HasInstance is asked first, and the pointer is compared before it is used, so a map
            // object created later does not receive this completion.
            if (HasInstance() && Instance() == self) self->OnBlockLoaded(path, obj);
        },
        false, 20, false);
    am->LoadAssets(
        kMaskFolder + texPath + "_edge.tga",
        [self](const std::string& path, Object* obj) {
            if (HasInstance() && Instance() == self) self->OnEdgeLoaded(path, obj);
        },
        false, 20, false);
}

void GameSceneManager::OnBlockLoaded(const std::string& path, Object* obj) {
    PATCH_SLOT(kOnBlockLoaded, path, LuaEngineObject{obj});
    // A texture without pixels (bytes that did not decode) cannot be read either.
    Texture2D* t = MaskGrid::MaskImage(obj);
    if (!t) {
        Logger::LogEditorError("加载Mask贴图失败");
        return;
    }
    std::vector<uint8_t> pixels = MaskGrid::SetPixels(*t);
    m_uMaskWidth = t->width();
    m_uMaskHeight = t->height();
    // The copy must come before the move, which empties pixels. From here the static grid stays as
    // the image has it, while the walk grid takes dynamic cells.
    m_StaticpMask = pixels;
    m_pMask = std::move(pixels);
    // Applies the cells that arrived before there was a grid. Setting bit 0 keeps the other bits,
    // so a byte of 2 becomes 3. Indexes outside this image are skipped.
    for (int32_t index : cacheDynamicMake)
        if (index >= 0 && static_cast<size_t>(index) < m_pMask->size()) (*m_pMask)[index] |= 1;
    // Emptied so that these cells are not applied again to the next image.
    cacheDynamicMake.clear();
    // Comes last, when the size, both grids and the early cells are in place.
    FogOfWarSystem::Instance()->NotifyStaticDataReady();
}

void GameSceneManager::OnEdgeLoaded(const std::string& path, Object* obj) {
    PATCH_SLOT(kOnEdgeLoaded, path, LuaEngineObject{obj});
    Texture2D* t = MaskGrid::MaskImage(obj);
    // On failure the earlier edge grid, if there is one, stays in use.
    if (!t) {
        Logger::LogEditorError("加载Edge贴图失败");
        return;
    }
    m_EdgeMask = MaskGrid::SetPixels(*t);
}

// LoadBattleScene drops the grass grid and does not request a new one, so this has to be called
// after it.
void GameSceneManager::LoadGrassMask(const std::string& texPath) {
    PATCH_SLOT(kLoadGrassMask, texPath);
    GameSceneManager* self = this;
    Saroq::AssetsManager::Instance()->LoadAssets(
        kMaskFolder + texPath + "_grassmask.tga",
        [self](const std::string& path, Object* obj) {
            if (HasInstance() && Instance() == self) self->OnGrassMaskLoaded(path, obj);
        },
        false, 10);
}

void GameSceneManager::OnGrassMaskLoaded(const std::string& path, Object* obj) {
    PATCH_SLOT(kOnGrassMaskLoaded, path, LuaEngineObject{obj});
    Texture2D* t = MaskGrid::MaskImage(obj);
    if (!t) {
        Logger::LogEditorError("加载GrassMask贴图失败");
        return;
    }
    // Filled apart and moved in when complete, so a failed load leaves m_bAlpha as it was.
    auto grid = std::make_unique<GrassGrid>();
    MaskGrid::ReadGrass(*t, *grid);
    m_bAlpha = std::move(grid);
    // The asset is given up only after ReadGrass has taken what it needs from t, so t must not be
    // used below this line.
    Saroq::AssetsManager::Instance()->DeleteAssets(path);
}

// The mask width and height keep their last values, so test whether a grid is present rather than
// whether its size is zero.
void GameSceneManager::ExitMap() {
    PATCH_SLOT(kExitMap);
    m_bAlpha.reset();
    m_StaticpMask.reset();
    m_pMask.reset();
    m_mViewInstance.clear();
    cacheDynamicMake.clear();
    ClearLight();
    Battle::FOWLogic::Instance()->Exit();
}

void GameSceneManager::OnLoadMapFinish() {
    PATCH_SLOT(kOnLoadMapFinish);
    // Without this, InitGameLight would return early while the previous map's light is still
    // marked as found.
    ClearLight();
    InitGameLight();
}

void GameSceneManager::InitGameLight() {
    PATCH_SLOT(kInitGameLight);
    // Repeated calls are harmless once a light is held. After a failed search the flag is still
    // false, so a later call searches again.
    if (IsInitLight || mLight) return;
    SceneObject* obj = SceneObject::find(LightPath);
    if (!obj) {
        Logger::LogEditorError("直线光路径配置错误");
        return;
    }
    Light* light = obj->get<Light>();
    if (!light) {
        Logger::LogEditorError("直线光路径配置错误:无Light组件");
        return;
    }
    mLight = WeakRef<Light>(light);
    IsInitLight = true;
}

void GameSceneManager::ClearLight() {
    PATCH_SLOT(kClearLight);
    mLight = WeakRef<Light>();
    IsInitLight = false;
}

Light* GameSceneManager::GetLight() {
    PATCH_SLOT_R(Light*, kGetLight);
    return mLight.get();
}

void GameSceneManager::SetLightDir(float x, float y, float z) {
    PATCH_SLOT(kSetLightDir, x, y, z);
    // Only stored: the light held in mLight is not turned here.
    lightDir = Vector3(x, y, z);
}

void GameSceneManager::AddMapMaskBullet(uint32_t id, Vector3 pos) {
    PATCH_SLOT(kAddMapMaskBullet, id, pos);
    // A known id has its position replaced, so each bullet has one entry.
    mapMaskBullet[id] = pos;
}

void GameSceneManager::RemoveMapMaskBullet(uint32_t id) {
    PATCH_SLOT(kRemoveMapMaskBullet, id);
    mapMaskBullet.erase(id);
}

void GameSceneManager::ClearMapMaskBullet() {
    PATCH_SLOT(kClearMapMaskBullet);
    mapMaskBullet.clear();
}

const std::vector<uint8_t>* GameSceneManager::GetCollisionPixels() {
    // A script's answer arrives by value, so it is kept in a member to give the returned pointer
    // something that outlives this call. The next replaced call overwrites it.
    if (s_patch.IsPatched(kGetCollisionPixels)) [[unlikely]] {
        std::optional<std::vector<uint8_t>> pixels =
            s_patch.Invoke<std::optional<std::vector<uint8_t>>>(kGetCollisionPixels, this);
        if (!pixels) return nullptr;
        m_patchedPixels = std::move(*pixels);
        return &m_patchedPixels;
    }
    // Points into the live walk grid, so callers must not keep it past a map load or ExitMap.
    return m_pMask ? &*m_pMask : nullptr;
}
