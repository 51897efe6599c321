#pragma once
// The concrete pooled effect the effect manager makes for every configured effect.
#include "core/ClassObjPool.h"
#include "effects/EffectBase.h"

class SkillModelEffect : public EffectBase {
public:
    enum Op { kctor, kGet, kOpCount };
    static inline LuaPatchTableOf<kOpCount> s_patch{"SkillModelEffect", "ctor", "Get"};

    SkillModelEffect() {
        if (s_patch.IsPatched(kctor)) [[unlikely]]
            s_patch.Call(kctor, this);
    }
    // One from the pool (taken records are reset by OnInit).
    static SkillModelEffect* Get() {
        if (s_patch.IsPatched(kGet)) [[unlikely]]
            return s_patch.Invoke<SkillModelEffect*>(kGet);
        return ClassObjPool<SkillModelEffect>::Get();
    }
};
