/*
 * Swaps the material of a skinned mesh and fades float properties over time. Tasks wait in a list
 * that the fixed step advances, writing to whatever material the renderer holds at that moment, so
 * a running fade carries on after a swap.
 */
#include "model_runtime/CVornEffectMeshMaterialChange.h"

#include <algorithm>

#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "model_runtime/CVornEffectManagerMesh.h"

Material* CVornEffectMeshMaterialChange::ChangeMaterials(int32_t index) {
    if (index < eNormal || index >= eMax) return nullptr;
    Material* m = _Mats[static_cast<size_t>(index)].get();
    if (!m) return nullptr;
    SceneObject* obj = sceneObject();
    _Render = obj ? obj->get<SkinnedMeshRenderer>() : nullptr;
    SkinnedMeshRenderer* r = _Render.get();
    if (!r) return nullptr;
    r->setMaterial(m);
    // Colour, scroll and dissolve keys act on the new material from the next frame on.
    if (auto* owner = obj->get<CVornEffectManagerMesh>()) owner->RebindListedTracks();
    return r->material();
}

void CVornEffectMeshMaterialChange::pushTask(const ChangeTask& task) {
    // Tasks on the same property are not merged: both write in each step, and the one later in the
    // list wins.
    _changelist.push_back(task);
    ++_taskcount;
}

void CVornEffectMeshMaterialChange::clearTask() {
    _changelist.clear();
    _taskcount = 0;
}

void CVornEffectMeshMaterialChange::onFixedStep() {
    if (_taskcount != 0) AdvanceTasks(Time::time());
}

void CVornEffectMeshMaterialChange::AdvanceTasks(float now) {
    if (!_Render.get() && sceneObject()) _Render = sceneObject()->get<SkinnedMeshRenderer>();
    SkinnedMeshRenderer* r = _Render.get();
    Material* m = r ? r->material() : nullptr;
    for (auto it = _changelist.begin(); it != _changelist.end();) {
        const ChangeTask& t = *it;
        // Strictly later than the end: a task from 10 to 12 fading 0 to 1 writes 0.5 at 11 and 1
        // at 12, then writes its exact end value and leaves the list on the first step after 12.
        const bool ended = now > t._endtime;
        const float span = t._endtime - t._begintime;
        // A task without a span (or a broken one) jumps to its end value once its time has come.
        float f = span > 0.0f ? (now - t._begintime) / span : (now >= t._endtime ? 1.0f : 0.0f);
        // A task whose begin time is still ahead is held at its begin value.
        f = std::clamp(f, 0.0f, 1.0f);
        if (f != f) f = 0.0f;
        if (m) m->setFloat(t._name, ended ? t._end : t._begin + (t._end - t._begin) * f);
        if (ended) {
            it = _changelist.erase(it);
            --_taskcount;
        } else {
            ++it;
        }
    }
}
