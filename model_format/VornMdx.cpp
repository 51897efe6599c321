/*
 * Fills a model from an ".x2" file through the CXfile singleton, hands finished sections from one
 * model to another, and turns short tagged texts into render settings. Sections are held by
 * unique_ptr, and some of their objects point back to the model that owns them, so a handover ends
 * by redirecting those links. The text parsers are static and change only the arguments passed to
 * them; text without a known tag leaves these as they were.
 */
#include "model_format/VornMdx.h"

#include "model_format/Xfile.h"

namespace XFILE::Reader {

bool CVornMdx::LoadFromXFile(XBytes bytes, CVornMdx& model) {
    CXDATA state;
    CXfile::getSingleton().Load(bytes, state, model);
    return true;
}

bool CVornMdx::LoadFromXFile(const std::string& path, int /*flag*/, CVornMdx& model) {
    CXDATA state;
    CXfile::getSingleton().Loader(path, state, model);
    return true;
}

// Each move frees the section held here and leaves the one in other null; a section that other
// lacks becomes null here too. The links inside still point at other until FixOwnerLinks runs, so
// it has to come last.
void CVornMdx::AdoptSections(CVornMdx&& other) {
    m_dwMdxPropertyFlags = other.m_dwMdxPropertyFlags;
    m_textures = std::move(other.m_textures);
    m_skeleton = std::move(other.m_skeleton);
    m_mtls = std::move(other.m_mtls);
    m_boneGroups = std::move(other.m_boneGroups);
    m_geometry = std::move(other.m_geometry);
    m_attachments = std::move(other.m_attachments);
    m_ribbonEmitters = std::move(other.m_ribbonEmitters);
    m_particleEmitters = std::move(other.m_particleEmitters);
    m_Sequence = std::move(other.m_Sequence);
    m_BoundingBox = std::move(other.m_BoundingBox);
    m_strFilename = std::move(other.m_strFilename);
    FixOwnerLinks();
}

void CVornMdx::FixOwnerLinks() {
    // Only links that were set are moved to this object: the ".x2" reader sets none.
    auto fix = [this](CVornMdx*& p) {
        if (p) p = this;
    };
    if (m_geometry) {
        fix(m_geometry->pSrcMdx);
        for (auto& list : m_geometry->vChunk)
            for (auto& c : list) {
                fix(c.m_pSrcMdx);
                fix(c.m_pNowMdx);
            }
    }
    if (m_particleEmitters) {
        fix(m_particleEmitters->pSrcMdx);
        for (auto& e : m_particleEmitters->vectorParticleEmitter) fix(e.pSrcMdx);
    }
    if (m_ribbonEmitters) {
        fix(m_ribbonEmitters->pSrcMdx);
        for (auto& e : m_ribbonEmitters->vectorRibbonEmitter) fix(e.pParentMdx);
    }
}

namespace {

bool Contains(std::string_view value, std::string_view keyword) {
    return value.find(keyword) != std::string_view::npos;
}

}  // namespace

// Handles one setting per call: an optional bar, a three-character key and a value. The text
// "|RF:NLIGHT" loses its bar, gives key "RF:" and value "NLIGHT", and turns a renderFlag1 of 8
// into 10. Anything under four characters is ignored, so a bare "MA:" changes nothing.
void CVornMdx::AnalyzeParameter(std::string_view text, uint32_t& renderFlag0, uint32_t& renderFlag1,
                                eMaterialType& materialType, eMotionType& motionType,
                                eGeometryType& geometryType, eRenderStyle& renderStyle,
                                eRenderOrder& renderOrder, XSHADERDATA& shaderData) {
    if (text.empty()) return;
    if (text.front() == '|') text.remove_prefix(1);
    if (text.size() < 4) return;
    const std::string_view key = text.substr(0, 3);
    const std::string valueText = CXfileTool::AsciiText(text.substr(3));
    const std::string_view value = valueText;

    if (key == "RF:") {
        struct Rule {
            std::string_view word;
            int target;  // 0: renderFlag0 =, 1: renderFlag1 =, 2: renderFlag1 |=
            uint32_t bits;
        };
        // Words are found anywhere in the value, and the first rule that matches ends the call, so
        // "NLIGHT,NMIST" sets only the bit for NLIGHT. Targets 0 and 1 overwrite the whole flag:
        // NSHADOWCACHE turns a renderFlag1 of 10 back into 8.
        static constexpr Rule rules[] = {
            {"ONLYCASTSHADOW", 0, 4}, {"NCASTSHADOW", 0, 123},  {"NSHADOWCACHE", 1, 8}, {"SHADOWCAP", 2, 4},
            {"NLIGHT", 2, 2},         {"NRECEIVESHADOW", 2, 1}, {"DEPTHFIRST", 2, 16},  {"VSPECULAR", 2, 32},
            {"PSPECULAR", 2, 64},     {"ALPHATEST", 2, 128},    {"FIXEDSCALE", 2, 256}, {"ADDMODE", 2, 512},
            {"RROTATION", 2, 1024},   {"NMIST", 2, 2048},
        };
        for (const Rule& r : rules) {
            if (!Contains(value, r.word)) continue;
            if (r.target == 0)
                renderFlag0 = r.bits;
            else if (r.target == 1)
                renderFlag1 = r.bits;
            else
                renderFlag1 |= r.bits;
            return;
        }
    } else if (key == "MA:") {
        static constexpr std::pair<std::string_view, eMaterialType> rules[] = {
            {"EMISSIVE", EMATERIALTYPE_EMISSIVE},
            {"EREFLECTION", EMATERIALTYPE_EREFLECTION},
            {"PREFLECTION", EMATERIALTYPE_PREFLECTION},
            {"REFRACTION", EMATERIALTYPE_REFRACTION},
            {"COLOR", EMATERIALTYPE_COLOR},
            {"TEXTURE", EMATERIALTYPE_TEXTURE},
            {"LMAP", EMATERIALTYPE_LIGHTMAP},
            {"AIRWALL", EMATERIALTYPE_AIRWALL},
        };
        for (auto& [word, v] : rules)
            if (Contains(value, word)) {
                materialType = v;
                return;
            }
    } else if (key == "MO:") {
        static constexpr std::pair<std::string_view, eMotionType> rules[] = {
            {"NOISE", EMOTIONTYPE_NOISE},       {"TEST", EMOTIONTYPE_TEST},
            {"MOFFSET", EMOTIONTYPE_MOFFSET},   {"VOFFSET", EMOTIONTYPE_VOFFSET},
            {"PERFRAME", EMOTIONTYPE_PERFRAME}, {"RANDOMFRAME", EMOTIONTYPE_RANDOMFRAME},
        };
        for (auto& [word, v] : rules)
            if (Contains(value, word)) {
                motionType = v;
                return;
            }
    } else if (key == "RS:") {
        if (Contains(value, "GROUP")) renderStyle = ERENDERSTYLE_GROUP;
    } else if (key == "RO:") {
        // Only the first character counts: '1' gives order 0, '5' gives 4, and anything else keeps
        // the order passed in.
        const char c = value.front();
        if (c >= '1' && c <= '5') renderOrder = static_cast<eRenderOrder>(c - '1');
    } else if (key == "GE:") {
        static constexpr std::pair<std::string_view, eGeometryType> rules[] = {
            {"PROJECT", EGEOMETRYTYPE_PROJECT},
            {"CLOTH", EGEOMETRYTYPE_CLOTH},
            {"TERRAIN", EGEOMETRYTYPE_TERRAIN},
            {"ONFLOOR", EGEOMETRYTYPE_ONFLOOR},
        };
        for (auto& [word, v] : rules)
            if (Contains(value, word)) {
                geometryType = v;
                return;
            }
    } else if (key == "VS:") {
        if (Contains(value, "SKINMESH")) shaderData.vs.type = VSTYPE_SKINMESH;
    }
}

// The level is stored as raw bytes, not digits. After "ML:" a byte of 2 gives 1 << 2 = 4, while
// the digit character '2' is 50, above the limit, and gives 0. A name without the tag leaves
// lodLevel alone.
void CVornMdx::AnalyzeName(std::string_view name, uint8_t& lodLevel) {
    if (!name.empty() && name.front() == '|') name.remove_prefix(1);
    if (name.size() <= 3 || name.substr(0, 3) != "ML:") return;
    std::string_view rest = name.substr(3);
    if (!rest.empty() && rest.front() == '|') rest.remove_prefix(1);
    lodLevel = 0;
    uint32_t u = 0;
    // At most four bytes fit the 32-bit number. An empty or longer rest leaves u at 0, which
    // yields a lodLevel of 1.
    if (!rest.empty() && rest.size() <= 4)
        u = CXfileTool::byteArray2UInt32(reinterpret_cast<const uint8_t*>(rest.data()), rest.size());
    // Only 0 to 4 are turned into a bit, so the result is 1, 2, 4, 8 or 16, or else the 0 set
    // above.
    if (u <= 4) lodLevel = static_cast<uint8_t>(1u << u);
}

}  // namespace XFILE::Reader
