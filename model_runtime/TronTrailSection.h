#pragma once
// One cross-section of a ribbon trail: where the attach point was, which way its up axis pointed,
// and when (engine seconds). Pooled: a trail takes them as it samples and gives them back as they
// age out, so a trail in steady use makes none.
#include "core/PooledClassObject.h"
#include "engine/Vector3.h"

class TronTrailSection : public PooledClassObject {
public:
    Vector3 point;
    Vector3 upDir;
    float _time = 0;

    static TronTrailSection* Get();
    void Destory();

    void OnInit() override { ResetData(); }
    void OnRelease() override { ResetData(); }
    void ResetData() {
        point = Vector3{0, 0, 0};
        upDir = Vector3{0, 0, 0};
        _time = 0;
    }
};
