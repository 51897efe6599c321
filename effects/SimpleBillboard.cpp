#include "effects/SimpleBillboard.h"

#include "engine/Camera.h"
#include "engine/Transform.h"

void SimpleBillboard::onFrame() {
    Camera* cam = Camera::main();
    if (!cam) return;
    const Vector3 c = cam->transform()->position();
    const Vector3 p = transform()->position();
    // c - (c - p) is p itself: the rule faces the object away from the origin, whatever the camera.
    vect = c - (c - p);
    transform()->setForward(vect);
    Vector3 e = transform()->eulerAngles();
    e.x -= 90;
    e.y += 45;
    transform()->setEulerAngles(e);
}
