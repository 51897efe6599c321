#pragma once
// The concrete pooled effect the effect manager makes for every configured effect.
#include "core/ClassObjPool.h"
#include "effects/EffectBase.h"

class SkillModelEffect : public EffectBase {
public:
    // One from the pool (taken records are reset by OnInit).
    static SkillModelEffect* Get() { return ClassObjPool<SkillModelEffect>::Get(); }
};
