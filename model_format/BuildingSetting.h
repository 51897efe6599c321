#pragma once
// Records of one model import: the queued task, the pooled working record the builders share, and
// the texture, material, bone and clip nodes they fill.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "model_format/VornMdx.h"

class AnimationClip;
class Material;
class SceneObject;
class Texture2D;
class Transform;

namespace XFILE {

// Kind of a texture file, from its extension; another extension keeps DDS (0).
enum class EngineTexType : int32_t { DDS = 0, TGA = 1, PNG = 2, JPG = 3 };

struct NodeTexture {
    std::string name;     // lower-cased base name
    std::string AbsPath;  // asset path it is loaded from; empty for a name without extension
    WeakRef<Texture2D> _Tex;
    int32_t iUsed = 0;  // materials made from it so far (numbers the material names)
    EngineTexType _type = EngineTexType::DDS;
    bool loadfiish = false;  // the texture request has answered
};

struct NodeMtl {
    std::string name;  // texture name + "_" + use count + ".mat"
    Reader::XMTLDATA DataBase;
    WeakRef<Material> _Mat;
    WeakRef<Material> _MatSecond;
    std::string name2;
};

// One bone of the model being built; nodes live in BuildingSetting::_NodeBoneArray, which is sized
// once per import, so the node pointers below stay valid for the whole build.
struct NodeBone {
    int32_t Nindex = -1;
    std::string TransName;
    std::string AimCurveName;  // path below the root: bone names from the root bone down, "/"-joined
    NodeBone* _ParentNode = nullptr;
    int32_t NodeLevel = -1;
    std::vector<NodeBone*> Childlist;  // in bone-index order; empty until the first child
    WeakRef<SceneObject> Gameobj;
    std::vector<Quaternion> QuaD;  // local rotation per frame
    std::vector<Vector3> TrsD;     // local position per frame
    std::vector<Vector3> SclD;     // local scale per frame, only when the model has scale keys
};

struct ClipEvent {
    std::string AnimName;
    WeakRef<AnimationClip> _clip;
};

using LoadAssetFinishCallBack = std::function<void(const std::string& pakName, SceneObject* root)>;

// The working record of one import; pooled and reused.
struct BuildingSetting {
    bool bReUse = false;
    std::string pakName;      // the load url under "xmodel/" the import answers to
    std::string baseName;     // file name without folder and ".x2": the root's name
    std::string specialName;  // pakName without "xmodel/" and ".x2": the special-config key
    std::vector<NodeMtl> _MtlStr;
    std::vector<std::optional<NodeTexture>> _textureNodeLis;  // by texture id; empty slot: no name
    std::vector<WeakRef<Transform>> boneTrans;
    std::vector<Matrix4x4> bindPoses;
    std::vector<std::string> bone_name;
    std::vector<NodeBone*> _NodeRootLis;
    std::vector<NodeBone> _NodeBoneArray;
    std::vector<ClipEvent> _ClipList;
    LoadAssetFinishCallBack LoadAssetFinish;
    std::unique_ptr<Reader::CVornMdx> pVSrcMdx;
    WeakRef<SceneObject> MainObj;

    // Meshes, materials and clips this import made (see CVornPrefabManagerEngine::NewAsset). A
    // finished build hands them to the template cache, a failed one destroys them.
    std::vector<WeakRef<Object>> _assets;
    // Bumped at every take from the pool and every release: a texture answer for an earlier use
    // is ignored.
    uint32_t _useId = 0;

    // The texture node of id `id`, or null (out of range, or a record without a name).
    NodeTexture* TextureNode(int64_t id) {
        if (id < 0 || id >= static_cast<int64_t>(_textureNodeLis.size())) return nullptr;
        auto& slot = _textureNodeLis[static_cast<size_t>(id)];
        return slot ? &*slot : nullptr;
    }
};

// One queued import.
struct LoadTask {
    std::vector<uint8_t> pbyMemory;
    std::unique_ptr<Reader::CVornMdx> pVSrcMdx;
    BuildingSetting* pSetting = nullptr;
    WeakRef<SceneObject> MainObj;
    bool _complate = false;  // the parse succeeded
};

}  // namespace XFILE
