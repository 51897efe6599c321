#pragma once
// What the effect benchmarks share: the compiled record of a two-instance follower effect (a
// follower on the body and one on the head, no models) and live effects made from it.
#include <string>

#include "core/GamePoolManager.h"
#include "effects/CEffectManager.h"
#include "effects/EffectInstance.h"
#include "effects/SkillModelEffect.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"

namespace benchfx {

inline Cache FollowerRecord() {
    const std::string text =
        "[main]\nMode=waitparent\nModel=fx/a.prefab\nNum=2\n"
        "[Instance]\nmode=loop\nloop=forever\nbind=body\naction=follow\n"
        "[Instance1]\nmode=loop\nloop=forever\nbind=head\naction=followpos\n";
    return CEffectManager::CompileCache("bench.txt", &text);
}

// A live effect of the record with its two instances, under the manager's effect root; the
// caller casts, starts and registers it.
inline SkillModelEffect* MakeFollower(CEffectManager* m, const Cache& rec) {
    GamePoolManager* pool = GamePoolManager::Instance();
    SkillModelEffect* e = SkillModelEffect::Get();
    e->setGameObject(pool->GetTempObj("SkillModelEffect"));
    e->gameObject()->transform()->setParent(m->GetEffectRoot(), false);
    e->effectData = rec.ec;
    e->InitData();
    for (int s = 0; s < 2; ++s) {
        EffectInstance* inst = EffectInstance::Get();
        inst->setGameObject(pool->GetTempObj("EffectInstance_" + std::to_string(s)));
        inst->gameObject()->transform()->setParent(e->transform(), false);
        inst->_effect = e;
        inst->data = rec.ec->Instance(s);
        inst->InitData();
        e->instanceObjs[s] = inst;
    }
    return e;
}

}  // namespace benchfx
