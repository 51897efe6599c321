/*
 * Reads the particle emitters one after another, their number coming from the shared state.
 * Records vary in length: a model-wide flag adds the sequence-frame fields, and three bytes inside
 * each record announce optional ranges. Every read moves the shared position, so the statement
 * order is the stored order and a skipped or swapped read would shift all later fields.
 */
#include "model_format/ZivuRParticleEmitters.h"

#include "model_format/SafeNumeric.h"

namespace XFILE::Reader {
namespace {
using T = CXfileTool;

// Takes three min/max pairs, 24 bytes, with min first; the pairs are stored as read, without
// ordering them.
void ReadMinMax(XBytes bytes, uint32_t& position, std::array<MinMax, 3>& out) {
    for (auto& mm : out) {
        mm.min = T::getFloat(bytes, position);
        mm.max = T::getFloat(bytes, position);
    }
}
}  // namespace

bool CZivuRParticleEmitters::ReadFromXFile(XBytes bytes, uint32_t& position, CXDATA& state) {
    const uint32_t flags = state.m_uX2Flags;
    // The smallest record is 219 bytes: 4 for the head, 4 for the name, and 211 for the fixed
    // fields and the three marker bytes. The frame fields add 3 * 4 = 12, giving 231. Name text
    // and optional ranges can only make a record longer.
    T::CheckCount(bytes, position, state.m_nNumParticleEmitter, MinEmitterSize(flags), "particle emitter");
    vectorParticleEmitter.resize(state.m_nNumParticleEmitter);
    for (auto& em : vectorParticleEmitter) {
        XFPARTICLEEMITTERSAVE& d = em.m_data;
        XPARTICLEEMITTERDATASETTINGEX& s = d.setting;
        T::getUInt32(bytes, position);  // head, not compared
        s.szName = T::GetStringToByte(bytes, position);
        s.dwFlag = T::getUInt32(bytes, position);
        s.nParentBoneId = T::getInt32(bytes, position);
        s.nCount = T::getInt32(bytes, position);
        s.fSpeed = T::getFloat(bytes, position);
        s.fVariation = T::getFloat(bytes, position);
        s.fConeAngle = T::getFloat(bytes, position);
        s.fLifeSpan = T::getFloat(bytes, position);
        s.fEmissionRate = T::getFloat(bytes, position);
        s.fWidth = T::getFloat(bytes, position);
        s.fHeight = T::getFloat(bytes, position);
        s.dwBlendMode = T::getUInt32(bytes, position);
        s.dwPart = T::getUInt32(bytes, position);
        s.fTailStartLength = T::getFloat(bytes, position);
        s.fTailLength = T::getFloat(bytes, position);
        s.fTailSpeed = T::getFloat(bytes, position);
        s.fMiddleTime = T::getFloat(bytes, position);
        s.fGravity = T::getFloat(bytes, position);
        if (flags & X2_FLAG_HASSQUENSEFRAME) {
            d.nNumLoop = T::getInt32(bytes, position);
            s.nRow = T::getInt32(bytes, position);
            s.nCol = T::getInt32(bytes, position);
        } else {
            // One loop over a 1 x 1 grid, so the whole texture acts as a single cell; the zero
            // defaults would describe a grid without cells.
            d.nNumLoop = s.nRow = s.nCol = 1;
        }
        // Colours are stored as 0..1 floats and kept as floor(v * 255); out-of-range values
        // saturate and NaN gives 0 (see SafeNumeric.h).
        for (auto& c : s.nSegmentColor) c = FloorToInt32(double(T::getFloat(bytes, position) * 255.0f));
        // The floor rounds down: 0.5 gives 127.5 and is kept as 127, while 1.0 gives 255.
        for (auto& a : s.nAlpha) a = FloorToInt32(double(T::getFloat(bytes, position) * 255.0f));
        for (auto& f : s.fParticleScaling) f = T::getFloat(bytes, position);
        s.nTextureId = T::getInt32(bytes, position);
        T::getXYZ(bytes, position, s.vPivot);
        T::getXYZ(bytes, position, s.vPlaneNormal);
        T::getXYZ(bytes, position, s.vPlaneXAxis);
        T::getXYZ(bytes, position, s.vPlaneYAxis);
        s.bRandomScale = T::getByte(bytes, position);
        // Any non-zero byte means that two more floats follow; otherwise the range stays at 0 and
        // the next field starts at once.
        if (s.bRandomScale != 0) {
            s.fRandomScaleBegin = T::getFloat(bytes, position);
            s.fRandomScaleEnd = T::getFloat(bytes, position);
        }
        T::getXYZ(bytes, position, s.vRotateVec);
        if (T::getByte(bytes, position) != 0) {
            s.bRandomRotateVe = 1;
            ReadMinMax(bytes, position, s.RotateVecMinMax);
        }
        T::getXYZ(bytes, position, s.vRotateVel);
        if (T::getByte(bytes, position) != 0) {
            // This runs after the rotation block, so when both bytes are set the mode ends as 2
            // while both range arrays are filled.
            s.bRandomRotateVe = 2;
            ReadMinMax(bytes, position, s.RotateVelMinMax);
        }
        // Still has to be read, since the next emitter starts right behind it.
        T::getInt32(bytes, position);  // not used
        // The motion type is derived from the emitter's own flags, not from the model-wide flags
        // tested above.
        if (s.dwFlag & PARTICLE_EMITTER_RANDOMSQUENSEFRAME) em.m_MotionType = EMOTIONTYPE_RANDOMFRAME;
    }
    return true;
}

}  // namespace XFILE::Reader
