// Bones of an imported model and its legacy animation clips.
#include <algorithm>
#include <cctype>
#include <numeric>

#include "core/Logger.h"
#include "core/Tool.h"
#include "engine/AnimationClip.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "model_format/CVornPrefabManagerEngine.h"

namespace XFILE {

namespace {
constexpr float kKeyTime = 0.03333f;  // seconds per stored frame, as the files were authored

// Keys of one bone by frame; a bone with fewer keys than the frame count repeats its last one
// (and has the neutral value without any), so a short key array never reads past its end.
Reader::KX3D_Vector3 TransKey(const Reader::XBONEDATA& b, size_t k) {
    if (b.pTransOfs.empty()) return {};
    return b.pTransOfs[std::min(k, b.pTransOfs.size() - 1)];
}
Reader::KX3D_Quaternion QuatKey(const Reader::XBONEDATA& b, size_t k) {
    if (b.pQuatsOfs.empty()) return {0, 0, 0, 1};
    return b.pQuatsOfs[std::min(k, b.pQuatsOfs.size() - 1)];
}
Vector3 ScaleKey(const Reader::XBONEDATA& b, size_t k) {
    if (b.pScalesOfs.empty()) return Vector3::one();
    const auto& s = b.pScalesOfs[std::min(k, b.pScalesOfs.size() - 1)];
    return {s.x, s.y, s.z};
}

constexpr const char* kRotationNames[4] = {"m_LocalRotation.x", "m_LocalRotation.y", "m_LocalRotation.z",
                                           "m_LocalRotation.w"};
constexpr const char* kPositionNames[3] = {"m_LocalPosition.x", "m_LocalPosition.y", "m_LocalPosition.z"};
constexpr const char* kScaleNames[3] = {"m_LocalScale.x", "m_LocalScale.y", "m_LocalScale.z"};

// The diagonal of r * (p * t) for the bone solve's lossy scale: each element summed term by term
// as Matrix4x4's product sums it, so the values are the full products' bit for bit.
Vector3 LossyDiagonal(const Matrix4x4& r, const Matrix4x4& p, const Matrix4x4& t) {
    float d[3];
    for (int c = 0; c < 3; ++c) {
        float col[4];  // column c of p * t
        for (int row = 0; row < 4; ++row)
            col[row] = p.m[row] * t.m[c * 4] + p.m[4 + row] * t.m[c * 4 + 1] + p.m[8 + row] * t.m[c * 4 + 2] +
                       p.m[12 + row] * t.m[c * 4 + 3];
        d[c] = r.m[c] * col[0] + r.m[4 + c] * col[1] + r.m[8 + c] * col[2] + r.m[12 + c] * col[3];
    }
    return {d[0], d[1], d[2]};
}

// The curves of every bone over frames [start, start + count) into `clip`: keys at l x kKeyTime
// with zero tangents, every curve on one shared time array.
void WriteCurves(AnimationClip& clip, const BuildingSetting& s, int32_t start, int32_t count,
                 bool hasScales) {
    auto times = std::make_shared<AnimationCurve::TimeArray>(static_cast<size_t>(count));
    for (size_t l = 0; l < times->size(); ++l) (*times)[l] = static_cast<float>(l) * kKeyTime;
    std::vector<float> values(times->size());
    for (const NodeBone& node : s._NodeBoneArray) {
        auto curve = [&](const char* name, auto&& value) {
            for (size_t l = 0; l < values.size(); ++l) values[l] = value(static_cast<size_t>(start) + l);
            clip.setCurve(node.AimCurveName, name, AnimationCurve::sampled(times, values));
        };
        for (int c = 0; c < 4; ++c) curve(kRotationNames[c], [&](size_t f) { return (&node.QuaD[f].x)[c]; });
        for (int c = 0; c < 3; ++c) curve(kPositionNames[c], [&](size_t f) { return (&node.TrsD[f].x)[c]; });
        if (hasScales)
            for (int c = 0; c < 3; ++c) curve(kScaleNames[c], [&](size_t f) { return (&node.SclD[f].x)[c]; });
    }
}
}  // namespace

std::string CVornPrefabManagerEngine::GetAnimateNameR(std::string_view name) {
    std::string lower(name);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower == "chuansong" ? "single_chuansong" : lower;
}

void CVornPrefabManagerEngine::NodeAnimCreateAimCurveName(NodeBone* node) {
    if (!node->_ParentNode) {
        node->AimCurveName = node->TransName;
        node->NodeLevel = 0;
    } else {
        node->AimCurveName = node->_ParentNode->AimCurveName + "/" + node->TransName;
        node->NodeLevel = node->_ParentNode->NodeLevel + 1;
    }
    for (NodeBone* child : node->Childlist) NodeAnimCreateAimCurveName(child);
}

void CVornPrefabManagerEngine::XVornCreateBonesPrefab(CVornMdx* pVSrcMdx, BuildingSetting* pSetting,
                                                      SceneObject* MainObj) {
    if (!pVSrcMdx->m_skeleton || pVSrcMdx->m_skeleton->lisBone.empty()) return;
    const auto& bones = pVSrcMdx->m_skeleton->lisBone;
    const size_t n = bones.size();
    pSetting->bone_name.resize(n);
    pSetting->boneTrans.assign(n, nullptr);
    pSetting->bindPoses.assign(n, Matrix4x4::identity());
    pSetting->_NodeBoneArray.assign(n, NodeBone{});
    Transform* root = MainObj->transform();
    for (size_t i = 0; i < n; ++i) pSetting->bone_name[i] = DecodeName(bones[i].m_data.szBoneName);
    for (size_t i = 0; i < n; ++i) {
        const Reader::XBONEDATA& b = bones[i].m_data;
        SceneObject* obj = SceneObject::create(pSetting->bone_name[i]);
        Transform* t = obj->transform();
        pSetting->boneTrans[i] = t;
        t->setLocalRotation(ConvertRotation(QuatKey(b, 0)));
        t->setLocalPosition(ConvertPosition(TransKey(b, 0)));
        t->setLocalScale(b.ScalesCot > 0 ? ScaleKey(b, 0) : Vector3::one());
        pSetting->bindPoses[i] = t->worldToLocalMatrix() * root->localToWorldMatrix();
        NodeBone& node = pSetting->_NodeBoneArray[i];
        node.Nindex = static_cast<int32_t>(i);
        node.TransName = obj->name();
    }
    for (size_t i = 0; i < n; ++i) {
        NodeBone& node = pSetting->_NodeBoneArray[i];
        Transform* t = pSetting->boneTrans[i].get();
        const uint32_t parent = bones[i].m_data.dwParentID;
        // A parent id outside the bones, the bone itself, or one that would close a loop makes
        // the bone a root bone, so the tree stays a tree and every bone stays below the model root.
        bool rooted = true;
        if (parent != 0xFFFFFFFFu && parent < n && parent != i) {
            Transform* pt = pSetting->boneTrans[parent].get();
            if (pt && !pt->isChildOf(t)) {
                t->setParent(pt, true);
                NodeBone& pn = pSetting->_NodeBoneArray[parent];
                pn.Childlist.push_back(&node);
                node._ParentNode = &pn;
                rooted = false;
            }
            if (rooted)
                Logger::LogError("model import: bone " + node.TransName + " of " + pSetting->pakName +
                                 " has a bad parent; built as a root bone");
        } else if (parent != 0xFFFFFFFFu) {
            Logger::LogError("model import: bone " + node.TransName + " of " + pSetting->pakName +
                             " has a bad parent; built as a root bone");
        }
        if (rooted) {
            t->setParent(root, true);
            pSetting->_NodeRootLis.push_back(&node);
        }
        node.Gameobj = t->sceneObject();
    }
    for (NodeBone* r : pSetting->_NodeRootLis) NodeAnimCreateAimCurveName(r);
}

void CVornPrefabManagerEngine::XVornCreateAnimationPrefab(CVornMdx* pVSrcMdx, BuildingSetting* pSetting) {
    if (!pVSrcMdx->m_skeleton || pVSrcMdx->m_skeleton->lisBone.empty() || pSetting->_NodeRootLis.empty())
        return;
    const auto& bones = pVSrcMdx->m_skeleton->lisBone;
    const size_t nb = bones.size();
    const int32_t n = static_cast<int32_t>(std::min<uint32_t>(bones[0].m_data.TransCot, INT32_MAX));

    // The hierarchy is solved parent-first, frame by frame, in plain math: each bone is placed in
    // world space under its parent's solved placement and its local values are read back. The
    // steps are the scene transform's own (setPosition, setRotation, lossyScale, its world update),
    // in the same order on the same types, so the values are bit for bit those a scratch copy of
    // the hierarchy made of scene objects would give, without the objects.
    std::vector<size_t> order(nb);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return pSetting->_NodeBoneArray[a].NodeLevel < pSetting->_NodeBoneArray[b].NodeLevel;
    });
    std::vector<int32_t> parentOf(nb, -1);
    std::vector<bool> hasChildren(nb, false);
    for (size_t i = 0; i < nb; ++i) {
        if (const NodeBone* p = pSetting->_NodeBoneArray[i]._ParentNode) {
            parentOf[i] = p->Nindex;
            hasChildren[static_cast<size_t>(p->Nindex)] = true;
        }
    }
    // A placement as a transform holds it: world matrix, its inverse, world rotation.
    struct Placement {
        Matrix4x4 localToWorld, worldToLocal;
        Quaternion rotation, inverseRotation;
    };
    Placement frame;  // the scratch root: an untouched transform at the origin
    frame.localToWorld = Matrix4x4::trs(Vector3::zero(), Quaternion(), Vector3::one());
    frame.worldToLocal = frame.localToWorld.inverse();
    frame.rotation = Quaternion();
    frame.inverseRotation = frame.rotation.inverse();
    // Per frame placements of the bones with children, kept until their last child is solved.
    std::vector<std::vector<Placement>> placed(nb);
    std::vector<uint32_t> childrenLeft(nb, 0);
    for (size_t i = 0; i < nb; ++i)
        if (parentOf[i] >= 0) ++childrenLeft[static_cast<size_t>(parentOf[i])];

    bool hasScales = false;
    for (const auto& b : bones) hasScales = hasScales || b.m_data.ScalesCot > 0;
    for (NodeBone& node : pSetting->_NodeBoneArray) {
        node.QuaD.assign(static_cast<size_t>(n), Quaternion(0, 0, 0, 0));
        node.TrsD.assign(static_cast<size_t>(n), Vector3::zero());
        if (hasScales) node.SclD.assign(static_cast<size_t>(n), Vector3::zero());
    }

    Reader::CZivuRSequence* seq = pVSrcMdx->m_Sequence.get();
    std::vector<bool> used(static_cast<size_t>(n), seq == nullptr);
    if (seq) {
        for (const auto& act : seq->_ActList) {
            const int32_t a = act.shStartFrame, b = act.shEndFrame;
            const int32_t hi = b < n ? b : n - 1;
            const int32_t lo = std::max(0, (a < n || b < n) ? a : n - 1);
            for (int32_t k = lo; k <= hi; ++k) used[static_cast<size_t>(k)] = true;
        }
    }

    // Bone by bone (parents first), each over every frame: a bone reads only its own keys and its
    // parent's placement of the same frame, so the order of the frames and bones does not change a
    // value, and each bone's keys are read in one sequential pass.
    for (size_t i : order) {
        const Reader::XBONEDATA& b = bones[i].m_data;
        const int32_t pi = parentOf[i];
        const std::vector<Placement>* parentFrames = pi < 0 ? nullptr : &placed[static_cast<size_t>(pi)];
        std::vector<Placement>* selfFrames = nullptr;
        if (hasChildren[i]) {
            placed[i].resize(static_cast<size_t>(n));
            selfFrames = &placed[i];
        }
        NodeBone& node = pSetting->_NodeBoneArray[i];
        for (int32_t k = 0; k < n; ++k) {
            const size_t fk = static_cast<size_t>(k);
            if (!used[fk]) continue;
            const Placement& parent = parentFrames ? (*parentFrames)[fk] : frame;
            const Vector3 position = parent.worldToLocal.multiplyPoint3x4(ConvertPosition(TransKey(b, fk)));
            const Quaternion rotation =
                (parent.inverseRotation * ConvertRotation(QuatKey(b, fk))).normalized();
            Vector3 scale = Vector3::one();
            Quaternion world;
            if (hasScales) {
                // The world (lossy) scale under a unit local scale: the world matrix with the world
                // rotation taken out, read on its diagonal (only the terms the diagonal needs).
                world = (parent.rotation * rotation).normalized();
                const Vector3 L = LossyDiagonal(Matrix4x4::rotate(world.inverse()), parent.localToWorld,
                                                Matrix4x4::trs(position, rotation, Vector3::one()));
                scale = b.ScalesCot > 0 ? ScaleKey(b, fk) : Vector3::one();
                const float p = Tool::PRECISION;
                if (L.x >= p && L.y >= p && L.z >= p) scale = {scale.x / L.x, scale.y / L.y, scale.z / L.z};
            }
            if (selfFrames) {
                Placement& self = (*selfFrames)[fk];
                self.localToWorld = parent.localToWorld * Matrix4x4::trs(position, rotation, scale);
                self.rotation = hasScales ? world : (parent.rotation * rotation).normalized();
                self.inverseRotation = self.rotation.inverse();
                self.worldToLocal = self.localToWorld.inverse();
            }
            Quaternion q = rotation;
            if (k > 0 && Quaternion::dot(node.QuaD[fk - 1], q) < 0) q = Quaternion(-q.x, -q.y, -q.z, -q.w);
            node.QuaD[fk] = q;
            node.TrsD[fk] = position;
            if (hasScales) node.SclD[fk] = scale;
        }
        if (pi >= 0 && --childrenLeft[static_cast<size_t>(pi)] == 0)
            std::vector<Placement>().swap(placed[static_cast<size_t>(pi)]);
    }

    auto makeClip = [&](const std::string& name, int32_t start, int32_t count) {
        AnimationClip* clip = NewAsset<AnimationClip>(pSetting, name);
        clip->setLegacy(true);
        WriteCurves(*clip, *pSetting, start, count, hasScales);
        clip->setWrapMode(WrapMode::Once);
        clip->setName(name);
        pSetting->_ClipList.push_back({name, clip});
    };
    if (!seq) {
        makeClip("playonce", 0, n);
        return;
    }
    if (seq->_bError.size() < seq->_ActList.size()) seq->_bError.resize(seq->_ActList.size(), false);
    if (n == 0) {
        // No frames: every action gets an empty clip, so actions and clips still pair by position.
        for (const auto& act : seq->_ActList) makeClip(GetAnimateNameR(DecodeName(act.szName)), 0, 0);
        return;
    }
    for (size_t i = 0; i < seq->_ActList.size(); ++i) {
        auto& act = seq->_ActList[i];
        const std::string name = GetAnimateNameR(DecodeName(act.szName));
        // A negative start (only hostile or broken files have one) starts at frame 0.
        if (act.shStartFrame < 0) {
            act.shStartFrame = 0;
            seq->_bError[i] = true;
        }
        int32_t a = act.shStartFrame, b = act.shEndFrame;
        int32_t start, count;
        if (b < n) {
            start = a;
            count = b - a + 1;
            if (count < 1) {
                // An end before the start: one key at the start frame, the action marked in error.
                Logger::LogError("model import: action " + name + " of " + pSetting->pakName +
                                 " ends before it starts; built with one frame");
                seq->_bError[i] = true;
                count = 1;
                if (start >= n) start = n - 1;
            }
        } else if (a < n) {
            act.shEndFrame = static_cast<int16_t>(n - 1);
            seq->_bError[i] = true;
            start = a;
            count = n - a;
        } else {
            act.shStartFrame = act.shEndFrame = static_cast<int16_t>(n - 1);
            seq->_bError[i] = true;
            start = n - 1;
            count = 1;
        }
        makeClip(name, start, count);
    }
}

}  // namespace XFILE
