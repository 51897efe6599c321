#include "model_runtime/CVornEffectMeshBBRDRefresh.h"

#include <cmath>

#include "core/Logger.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"

void CVornEffectMeshBBRDRefresh::onStarted() {
    Renderer* r = _Render.get();
    _Mat = r ? r->material() : nullptr;
    Material* m = _Mat.get();
    if (!m) return;
    if (_name.empty()) {
        // Nothing to keep in step: the billboard keeps the size it was built with.
        Logger::LogError(std::string("CVornEffectMeshBBRDRefresh: no size property named on ") +
                         sceneObject()->name());
        _Mat = WeakRef<Material>();
        return;
    }
    if (m->hasProperty(_name)) scale = m->getVector(_name);
}

void CVornEffectMeshBBRDRefresh::onFrame() {
    Material* m = _Mat.get();
    if (!m) return;
    Vector3 s = sceneObject()->transform()->lossyScale();
    if (std::fabs(s.x * s.y * s.z) < 0.001f) s = Vector3(1, 1, 1);
    const float moved =
        std::fabs(RecordScale.x - s.x) + std::fabs(RecordScale.y - s.y) + std::fabs(RecordScale.z - s.z);
    // A non-finite scale never compares below the threshold; it is left unapplied.
    if (!(moved >= 0.001f) || !std::isfinite(moved)) return;
    RecordScale = s;
    m->setVector(_name, Vector4(s.x * scale.x, s.y * scale.y, s.z * scale.z, scale.w));
}
