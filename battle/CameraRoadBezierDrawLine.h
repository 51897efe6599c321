#pragma once
// Builds a camera road from waypoint objects (a Bezier curve sampled at `pointCount` points, then
// the shake points) and previews it by stepping the main camera along it. Also holds the Bezier
// evaluation the roads are authored with.
#include <memory>
#include <string>
#include <vector>

#include "battle/CameraRoadBezierData.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Transform.h"
#include "engine/Vector3.h"

namespace Saroq {

class BezierDrawLine : public Behaviour {
public:
    ENGINE_COMPONENT(BezierDrawLine)

    BezierDrawLine();
    ~BezierDrawLine() override;
    // A template copy: every setting and reference (references into the copied tree are remapped),
    // with its own liveness token.
    std::unique_ptr<Component> clone() const override;
    void remapReferences(const CloneMap& map) override;

    // Parent whose children are the waypoints followed by the shake points.
    WeakRef<Transform> points;
    std::vector<WeakRef<Transform>> wayPoint;
    std::vector<WeakRef<Transform>> shakePoint;
    int32_t shakePointNum = 0;
    int32_t pointCount = 100;
    std::vector<Vector3> linePointList;
    float _time = 0.01f;
    float _curTimer = 0;
    int32_t lineItem = 1;
    float _revTime = 0;
    float timeRestart = 3;
    bool isMove = false;
    WeakRef<Transform> player;
    WeakRef<Transform> targetTransform;
    BezierDataConfig bezData;
    bool hasBezData = false;
    std::string path = "GameResources/data/roadconfig/bezierconfig.asset";

    static Vector3 Bezier(const Vector3& p0, const Vector3& p1, float t);
    static Vector3 Bezier(const Vector3& p0, const Vector3& p1, const Vector3& p2, float t);
    static Vector3 Bezier(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3,
                          float t);
    // De Casteljau over any number of control points; an empty list is an error (logged, zero).
    static Vector3 MyBezier(float t, const std::vector<Vector3>& points);
    // The same over the positions of transforms (a destroyed one counts as the origin).
    static Vector3 Bezier(float t, const std::vector<WeakRef<Transform>>& p);
    // The same, drawing a yellow debug line between consecutive points at every level.
    static Vector3 Bezier(float t, const std::vector<Vector3>& p);

    void Init();
    // Makes the type known to templates: points and targetTransform (object references),
    // shakePointNum and pointCount (integers), _time and timeRestart (numbers), path (text).
    static void Register();
    // Completion of the configuration load (also what the creation step calls).
    void OnConfigLoaded(Object* asset);

public:
    void onCreated() override;
    void onFrame() override;

private:
    BezierDrawLine(const BezierDrawLine&) = default;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace Saroq
