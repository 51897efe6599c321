/*
 * Defines emitter settings as stored and the run-time emitter built around them. The settings grow
 * by inheritance, from the basic block to the extended one and from the version 6 save record to
 * the current one, so that older data can be turned into the newest form. CZivuRParticleEmitters
 * owns the emitters, and its byte reader fills their stored settings while leaving live particles
 * and timing at their defaults.
 */
#pragma once
// Particle emitters of effect models.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model_format/XData.h"
#include "model_format/ZivuRGeometry.h"

namespace XFILE::Reader {

class CVornMdx;

// These values overlap the material render flags: 0x4000 is LINEEMITTER here but
// KX3D_MDX2_ALPHABLEND for a material. A flag word makes sense just with the enum of its owner.
enum ETXBMdx2ParticleEmitterFlag : uint32_t {
    KX3D_MDX2_PARTICLE_EMITTER_SQUIRT = 0x2000,
    KX3D_MDX2_PARTICLE_EMITTER_LINEEMITTER = 0x4000,
    KX3D_MDX2_PARTICLE_EMITTER_HEAD = 0x8000,
    KX3D_MDX2_PARTICLE_EMITTER_TAIL = 0x10000,
    KX3D_MDX2_PARTICLE_EMITTER_BOTH = 0x20000,
    KX3D_MDX2_PARTICLE_EMITTER_PARTICLEINMODELSPACE = 0x40000,
    KX3D_MDX2_PARTICLE_EMITTER_XYQUAD = 0x80000,
    KX3D_MDX2_PARTICLE_EMITTER_LOCKEMITTER = 0x100000,
    KX3D_MDX2_PARTICLE_EMITTER_APERTURE = 0x200000,
    KX3D_MDX2_PARTICLE_EMITTER_MOVEALONEEMITTERPLANE = 0x400000,
    KX3D_MDX2_PARTICLE_EMITTER_ENABLEZWRITE = 0x800000,
    KX3D_MDX2_PARTICLE_EMITTER_XYZQUAD = 0x4000000,
};

// Both bits belong to the same dwFlag word as the enum above and collide with none of its values.
enum EParticle_EmitterType : uint32_t {
    PARTICLE_EMITTER_USESQUENSEFRAME = 0x1000000,
    PARTICLE_EMITTER_RANDOMSQUENSEFRAME = 0x2000000,
};

struct MinMax {
    float min = 0, max = 0;
};

struct XPARTICLEEMITTERDATASETTING {
    uint32_t dwFlag = 0;
    // Starts as 80 NUL characters, so size() is 80 and empty() is false until a name is assigned.
    std::string szName = std::string(80, '\0');
    int32_t nParentBoneId = 0;
    KX3D_Vector3 vPivot;
    int32_t nCount = 0;
    float fSpeed = 0, fVariation = 0, fConeAngle = 0, fGravity = 0;
    float fLifeSpan = 0, fEmissionRate = 0;
    float fWidth = 0, fHeight = 0;
    uint32_t dwBlendMode = 0;
    int32_t nRow = 0, nCol = 0;
    uint32_t dwPart = 0;
    float fTailLength = 0, fMiddleTime = 0;
    // Integers scaled from 0..1 to 0..255, as are the three alphas below; the scaling factors stay
    // floats.
    std::array<int32_t, 9> nSegmentColor{};
    std::array<int32_t, 3> nAlpha{};
    std::array<float, 3> fParticleScaling{};
    uint32_t dwUVAnimFps = 0;
    std::array<uint32_t, 3> dwLifeSpanHeadUVAnim{}, dwDecayHeadUVAnim{}, dwLifeSpanTailUVAnim{},
        dwDecayTailUVAnim{};
    int32_t nTextureId = 0;
    int32_t nPriorityPlane = 0;
};

// The bases have no virtual functions, so assigning this to a plain XPARTICLEEMITTERDATASETTING
// drops the added members.
struct XPARTICLEEMITTERDATASETTINGEX : XPARTICLEEMITTERDATASETTING {
    KX3D_Vector3 vPlaneNormal, vPlaneXAxis, vPlaneYAxis;
    KX3D_Vector3 vRotateVec, vRotateVel;
    // One range per axis. Go by bRandomRotateVe before using them, since a range that was not
    // stored is 0 to 0, which would read as no rotation.
    std::array<MinMax, 3> RotateVecMinMax{}, RotateVelMinMax{};
    uint32_t bRandomRotateVe = 0;  // 0 none, 1 random rotation, 2 random rotation speed
    float fTailStartLength = 0, fTailSpeed = 0;
    int32_t iTailMode = 0;
    uint32_t bRandomScale = 0;
    float fRandomScaleBegin = 0, fRandomScaleEnd = 0;
};

struct XFPARTICLEEMITTERSAVE_version6 {
    uint32_t dwDataChunkAddr = 0;
    XPARTICLEEMITTERDATASETTINGEX setting;
    std::string szBindPartName = std::string(80, '\0');
    int32_t bUseTimeBasedCell = 0;
    int32_t nSeqLoopTimes = 0;
    int32_t bMatchLife = 0;
    int32_t nNumLoop = 0;
    int32_t bUseEmitModel = 0, bUseHitGroundModel = 0;
    std::string szEmitModelFile = std::string(260, '\0');
    std::string szExplodeModelFile = std::string(260, '\0');
    int32_t nNumPart = 0;
};

// Adds fields to the version 6 record without changing it, so that record can still be filled on
// its own and then converted.
struct XFPARTICLEEMITTERSAVE : XFPARTICLEEMITTERSAVE_version6 {
    uint32_t bParticalLifeRandom = 0;
    float fParticalLifeRandomBegin = 0, fParticalLifeRandomEnd = 0;
    float fGravity_X = 0, fGravity_Y = 0;

    // Declaring the converting constructor suppresses the implicit default one, which resizing a
    // vector of emitters needs.
    XFPARTICLEEMITTERSAVE() = default;
    // Copies the version 6 part and leaves the new fields at 0. It is explicit, so a conversion
    // must be written out.
    explicit XFPARTICLEEMITTERSAVE(const XFPARTICLEEMITTERSAVE_version6& v6)
        : XFPARTICLEEMITTERSAVE_version6(v6) {}
};

// The named fields take 4 * 4 + 2 = 18 bytes and reserved adds 22, making 40.
struct XFPARTICLEEMITTERSAVEEX {
    uint32_t dwFlag = 0;
    int32_t nPartBumpMapTextureID = 0;
    uint32_t dwScriptAddr = 0;
    float fBumpMapFactor = 0;
    uint16_t wConeAngleMin = 0;
    std::array<uint8_t, 22> reserved{};
};

// One live particle (run-time state; no reader makes one).
struct ZIVUR_PARTICLE {
    uint32_t dwBornTime = 0, dwLife = 0, dwRotateTime = 0, dwTailTime = 0;
    KX3D_Vector3 vBornPos, vPos, vPosWorld;
    float fSpeed = 0;
    KX3D_Vector3 vDir, vTailDir;
    float fScale = 0;
    uint32_t dwColor = 0;
    int32_t nCellId = 0;
    float fValue = 0;
    int32_t nNextCellId = 0, nRepeatTimes = 0;
    uint32_t dwLastUpdateTime = 0;
    KX3D_Vector3 vRotateVec, vRotateVel;
    float fCurTailLength = 0, fRandomScaleBegin = 0;
    std::vector<uint8_t> pData;
};

class CZivuRParticleEmitter {
public:
    XFPARTICLEEMITTERSAVE m_data;
    XFPARTICLEEMITTERSAVEEX m_dataex;
    uint32_t dwVersion = 0;
    int32_t bReleased = 0;
    // The byte reader does not set this, so it is still null after such a read and needs assigning
    // before use.
    CVornMdx* pSrcMdx = nullptr;
    KX3D_Vector3 vPos, vLastFramePos;
    float m_fScale = 0, m_fPlaySpeed = 0;
    KX3D_Vector3 vPlaneNormal, vPlaneXAxis, vPlaneYAxis, vPlaneViewUp, vPlaneViewRight;
    uint32_t dwLastUpdateTime = 0, dwLastGenPartsTime = 0;
    // Empty after a read; it holds running state, not stored data.
    std::vector<ZIVUR_PARTICLE> particles;
    int32_t m_bIsActive = 0, m_bSquirtted = 0;
    eGeometryType m_GeometryType = EGEOMETRYTYPE_NORMAL;
    eMaterialType m_MaterialType = EMATERIALTYPE_NORMAL;
    eMotionType m_MotionType = EMOTIONTYPE_NORMAL;
    // Starts at the first order, unlike a geometry chunk, which starts at ERENDERORDER_3.
    eRenderOrder m_RenderOrder = ERENDERORDER_1;
};

class CZivuRParticleEmitters {
public:
    CVornMdx* pSrcMdx = nullptr;
    std::vector<CZivuRParticleEmitter> vectorParticleEmitter;

    bool ReadFromXFile(XBytes bytes, uint32_t& position, CXDATA& state);
    bool ReadFromXFile(CXDATA& state);  // table container

    // Smallest size in bytes of one stored emitter.
    static uint32_t MinEmitterSize(uint32_t flags) { return (flags & X2_FLAG_HASSQUENSEFRAME) ? 231 : 219; }
};

}  // namespace XFILE::Reader
