#pragma once
// The parsed form of one model file: one object per section, null where the file has none.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "model_format/XData.h"
#include "model_format/ZivuRAttachments.h"
#include "model_format/ZivuRBoneGroups.h"
#include "model_format/ZivuRGeometry.h"
#include "model_format/ZivuRMaterials.h"
#include "model_format/ZivuRModeBoundingBox.h"
#include "model_format/ZivuRParticleEmitters.h"
#include "model_format/ZivuRRibbonEmitters.h"
#include "model_format/ZivuRSequence.h"
#include "model_format/ZivuRSkeleton.h"
#include "model_format/ZivuRTextures.h"

namespace XFILE::Reader {

enum eMdxPropertyFlag : uint32_t {
    MDX_NONE = 0,
    MDX_ISDECAL = 1,
    MDX_ISDECORATION = 2,
    MDX_ISGLOWOBJ = 4,
    MDX_ISUNDERTERRAIN = 8,
    MDX_ISSKYBOX = 0x10,
    MDX_ISSTATICSKYBOX = 0x30,
    MDX_ISGRASS = 0x40,
    MDX_ISASTERRAIN = 0x80,
};

class CVornMdx {
public:
    uint32_t m_dwMdxPropertyFlags = 0;
    std::unique_ptr<CZivuRTextures> m_textures;
    std::unique_ptr<CZivuRSkeleton> m_skeleton;
    std::unique_ptr<CZivuRMaterials> m_mtls;
    std::unique_ptr<CZivuRBoneGroups> m_boneGroups;
    std::unique_ptr<CZivuRGeometry> m_geometry;
    std::unique_ptr<CZivuRAttachments> m_attachments;
    std::unique_ptr<CZivuRRibbonEmitters> m_ribbonEmitters;
    std::unique_ptr<CZivuRParticleEmitters> m_particleEmitters;
    std::unique_ptr<CZivuRSequence> m_Sequence;
    std::unique_ptr<CZivuRModeBoundingBox> m_BoundingBox;
    std::string m_strFilename;

    CVornMdx() = default;
    CVornMdx(const CVornMdx&) = delete;
    CVornMdx& operator=(const CVornMdx&) = delete;

    // Reads an ".x2" image into `model`. Answers true; a malformed file raises XFileReadError and
    // leaves `model` as it was.
    static bool LoadFromXFile(XBytes bytes, CVornMdx& model);
    // The same from a file path (`flag` is not used).
    static bool LoadFromXFile(const std::string& path, int flag, CVornMdx& model);
    // Reads a table container ("ZIVUR") into this object, from a path or from bytes.
    bool LoadFromXFile(const std::string& path, int flag);
    bool LoadFromXFile(const std::string& path, int flag, XBytes bytes);

    // The skeleton's bone at `index`; null outside the bone range or without a skeleton.
    const CZivuRBone* GetBone(int index) const { return m_skeleton ? m_skeleton->GetBone(index) : nullptr; }

    // Render settings from a chunk or emitter name or a script text ("RF:NLIGHT", "MA:REFRACTION").
    static void AnalyzeParameter(std::string_view text, uint32_t& renderFlag0, uint32_t& renderFlag1,
                                 eMaterialType& materialType, eMotionType& motionType,
                                 eGeometryType& geometryType, eRenderStyle& renderStyle,
                                 eRenderOrder& renderOrder, XSHADERDATA& shaderData);
    // Level bit from a bone name "ML:" + raw little-endian number.
    static void AnalyzeName(std::string_view name, uint8_t& lodLevel);

    // Takes every section of `other` (a model read in full), fixing the owner links.
    void AdoptSections(CVornMdx&& other);

private:
    void FixOwnerLinks();
    void ReadTableSections(CXDATA& state);
};

// Two small companions of the format's vocabulary.
class CNumberParam {
public:
    int32_t m_nNumber = 0;
    std::string m_pstrTitle;
    void SetTitle(std::string_view text) { m_pstrTitle = text; }
    const std::string& GetText() {
        m_pstrTitle.assign(1, ':');
        m_pstrTitle += std::to_string(m_nNumber);
        return m_pstrTitle;
    }
};

struct xfileCommonDefine {
    static constexpr float PI = 3.1415927f;
};

}  // namespace XFILE::Reader
