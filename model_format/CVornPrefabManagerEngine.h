#pragma once
// The model importer: queues the bytes of ".x2" model files, parses one per tick, builds one per
// tick into an inactive template tree (bones and clips, geometry chunks with their materials and
// material tracks, ribbon trails, particle systems, then the model component, the legacy
// animation, the action list, an optional box collider and the root's turn) and hands the root to
// the finish callback. Static state only; main thread only. See docs/model-import.md.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model_format/BuildingSetting.h"
#include "model_format/XFileModelSettings.h"
#include "model_runtime/DisplayPart.h"

class Material;
class SceneObject;
class Texture2D;

namespace XFILE {

class CVornPrefabManagerEngine {
public:
    using NodeBone = XFILE::NodeBone;
    using ClipEvent = XFILE::ClipEvent;
    using CVornMdx = Reader::CVornMdx;

    // Engine units per model unit.
    static constexpr float scalemodel = 0.02f;
    // Extra size factor of particles.
    static constexpr float Particle_Scale = 2.0f;
    // The main toon shader of body meshes (two shades, outline, transparent clipping).
    static inline const std::string MainMeshShaderName = "Mobile/Toon/Hero_TransClipping_outline";
    static inline const std::string strspecialConfigPath =
        "GameResources/data/xfileconfig/xfilespecialconfig.asset";

    // Import queue, oldest first; guarded by _loadtasksLock while appended, searched or taken.
    static inline std::deque<LoadTask> _loadtasks;
    static inline std::mutex _loadtasksLock;
    // Vertex count of the chunk being built; 4 while a billboard is built.
    static inline int32_t _geovertexcount = 0;
    // Free working records, first free reused first.
    static inline std::deque<BuildingSetting*> _buildingsettings;
    static inline std::unique_ptr<XFileSpecialConfig> specialConfig;
    static inline std::unique_ptr<std::map<std::string, XFData>> specialConfigDic;

    CVornPrefabManagerEngine() = default;

    // ---- Queue and driver ----
    // Queues one import; `CallBack` gets (pakName, finished root), or (pakName, null) when the
    // import fails. `_async` is not used.
    static void StartImPort(const std::string& baseName, const std::string& pakName,
                            std::vector<uint8_t> pbyMemory, bool _async, LoadAssetFinishCallBack CallBack);
    // One tick: the parse step, then the build step.
    static void Update();
    // The parse step: parses the first unparsed task.
    static void LoadFunction();
    // First stage: keeps model and root in the record, then the texture step or the second stage.
    static void BuildGameObject(std::unique_ptr<CVornMdx> pVSrcMdx, BuildingSetting* pSetting,
                                SceneObject* MainObj);
    // Second stage; returns at once while a texture of the model has not answered.
    static void BuildGameObjectScend(BuildingSetting* pSetting);
    static BuildingSetting* CreateBuildingSetting();
    static void ReleaseBuildingSetting(BuildingSetting* setting);
    // The texture step: resolves every texture record to a node and requests its texture.
    static void XVornCreateTexturePrefab(CVornMdx* pVSrcMdx, BuildingSetting* pSetting);

    // ---- Bones and clips ----
    static void XVornCreateBonesPrefab(CVornMdx* pVSrcMdx, BuildingSetting* pSetting, SceneObject* MainObj);
    static void XVornCreateAnimationPrefab(CVornMdx* pVSrcMdx, BuildingSetting* pSetting);
    static void NodeAnimCreateAimCurveName(NodeBone* node);
    // The clip name of an action name: lower-cased; "chuansong" becomes "single_chuansong".
    static std::string GetAnimateNameR(std::string_view name);

    // ---- Geometry chunks ----
    static void XVornCreateObjectsPrefab(CVornMdx* pVSrcMdx, BuildingSetting* pSetting, SceneObject* MainObj);
    // `_startindex` is not used.
    static void XVornCreateMesh(CVornMdx* pVSrcMdx, BuildingSetting* pSetting, SceneObject* MainObj,
                                const Reader::CZivuRGeoChunk& GeoChunk, const Reader::XGEOCHUNKDATA& m_Data,
                                int32_t RenderQueue, SceneObject* tempObj, const std::string& Objname,
                                int32_t _startindex);
    // Render-queue offset of a chunk name: the last "#" part without "_hide", 0 when absent or bad.
    static int32_t ChunkRenderQueueOffset(const std::string& name);
    // Billboard chunk: dwType & 0x42 == 2 and dwFlag & 0x42 == 0.
    static bool IsBillboardChunk(uint32_t dwType, uint32_t dwFlag) {
        return (dwType & 0x42u) == 2u && (dwFlag & 0x42u) == 0u;
    }

    // ---- Mesh materials ----
    // Returns the index of the made material in `_MtlStr`, or -1. dwFlag, Index, _Height and
    // _Width are not used; `_Geo` may be null.
    static int32_t XVornCreateMeshMaterialPrefab(CVornMdx* pVSrcMdx, BuildingSetting* pSetting,
                                                 uint32_t dwType, uint32_t dwFlag, int32_t i,
                                                 int32_t RenderQueue, int32_t Index, float _Height,
                                                 float _Width, const Reader::CZivuRGeoChunk* _Geo);

    // ---- Billboards ----
    static void XVornCreateBBRD(CVornMdx* pVSrcMdx, BuildingSetting* pSetting,
                                const Reader::CZivuRGeoChunk& GeoChunk, const Reader::XGEOCHUNKDATA& m_Data,
                                int32_t RenderQueue, SceneObject* tempObj, const std::string& Objname,
                                int32_t _startindex);
    // Index and flip are not used; `_Geo` is given only for a flipped billboard.
    static int32_t XVornCreateBBRDMaterialPrefab(CVornMdx* pVSrcMdx, BuildingSetting* pSetting,
                                                 uint32_t dwType, uint32_t dwFlag, int32_t i,
                                                 int32_t RenderQueue, int32_t Index, float _Height,
                                                 float _Width, const Reader::CZivuRGeoChunk* _Geo, bool flip);

    // ---- Material tracks of meshes and billboards ----
    // `_mat` is the renderer's own material instance.
    static void XVornCreateObjectsPrefebMaterialEffect(CVornMdx* pVSrcMdx, BuildingSetting* pSetting,
                                                       const Reader::XGEOCHUNKDATA& m_Data,
                                                       const NodeMtl& _Mtl, SceneObject* tempObj,
                                                       DisplayPart::PartType _type, Material* _mat);

    // ---- Particle systems and ribbon trails ----
    static void XVornCreateParticlePrefab(CVornMdx* pVSrcMdx, BuildingSetting* pSetting,
                                          SceneObject* MainObj);
    static void XVornCreateRibbonEmitter(CVornMdx* pVSrcMdx, BuildingSetting* pSetting, SceneObject* MainObj);

    // ---- Model special config ----
    // Asks the asset manager for the config asset (`loadAsset` is not used).
    static void LoadXFileSpecialConfig(bool loadAsset);
    static void SetSpecialConfig(std::unique_ptr<XFileSpecialConfig> value);
    static const XFileSpecialConfig* GetSpecialConfig() { return specialConfig.get(); }
    static bool GetUpdateWhenOffScreen(const std::string& objname, const std::string& name);
    static bool GetNeedChangeQuality(const std::string& objname, const std::string& name);
    static bool GetNeedChangeQuality2(const std::string& objname, const std::string& name);
    // Distinct materials of `target` and every renderer below it (inactive ones too) whose shader
    // belongs to the main shader's family (its name up to and including the second "/").
    static std::vector<Material*> GetMainShaderMaterial(SceneObject* target);

    // ---- Helpers shared by the builders ----
    // File frame to engine frame: positions mirrored on X and scaled, rotations mirrored,
    // directions mirrored.
    static Vector3 ConvertPosition(const Reader::KX3D_Vector3& p) {
        return {-p.x * scalemodel, p.y * scalemodel, p.z * scalemodel};
    }
    static Quaternion ConvertRotation(const Reader::KX3D_Quaternion& q) {
        return Quaternion(-q.x, q.y, q.z, q.w);
    }
    static Vector3 ConvertDirection(const Reader::KX3D_Vector3& d) { return {-d.x, d.y, d.z}; }
    // A name stored in the file: GB2312 bytes, cut at the first NUL unless it is the first byte.
    static std::string DecodeName(std::string_view bytes);
    // The loaded texture of texture id `id`, or null (no node, or its load failed).
    static Texture2D* GetTexture(BuildingSetting* pSetting, int64_t id);
    // Makes an asset (mesh, material, clip) owned by the import: kept alive with the template it
    // ends up in, destroyed when the import fails.
    template <class T, class... Args>
    static T* NewAsset(BuildingSetting* pSetting, Args&&... args) {
        T* asset = new T(std::forward<Args>(args)...);
        pSetting->_assets.emplace_back(asset);
        return asset;
    }

    // Drops the queue, the pooled records and the special config (test and reload use).
    static void ResetForTests();
};

}  // namespace XFILE
