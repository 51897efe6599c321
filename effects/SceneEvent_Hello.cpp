/*
 * Polls a trigger volume at intervals and writes the animator's flag only when occupancy changes.
 * onStarted hashes the parameter name that onFrame later passes to the animator. The heroes come
 * from the character manager, unless a test object is set, whose position then decides alone.
 */
#include "effects/SceneEvent_Hello.h"

#include "engine/CloneMap.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "units/ClientCharacter.h"
#include "units/ClientCharacterManager.h"
#include "units/ClientRole.h"

void SceneEvent_Hello::onStarted() {
    idleID = Animator::stringToHash("idle");
}

bool SceneEvent_Hello::AnyHeroInside(const Bounds& area) const {
    if (!ClientCharacterManager::HasInstance()) return false;
    ClientCharacterManager* registry = ClientCharacterManager::Instance();
    auto standsInside = [&](const ClientCharacter* c) {
        if (!c || !c->IsPlayer()) return false;
        const Vector2 p = c->GetPos();
        // Character positions are planar: their y becomes world z at height 0, so the bounds must
        // reach height 0 to hold a hero.
        return area.contains(Vector3(p.x, 0, p.y));
    };
    for (const auto& [id, c] : registry->clientcharacters())
        if (standsInside(c)) return true;
    // The main role is looked up apart from the map.
    return standsInside(registry->PeekMainRole());
}

void SceneEvent_Hello::onFrame() {
    Animator* a = animator.get();
    Collider* c = collider.get();
    if (!a || !c) return;
    const float now = Time::time();
    // lastUpdateTime holds the next due time: a check at 10 s with the 0.5 s interval blocks
    // others until after 10.5 s.
    if (!(now > lastUpdateTime)) return;
    lastUpdateTime = now + updateInterval;
    const Bounds area = c->bounds();
    bool inside = AnyHeroInside(area);
    if (SceneObject* t = testObj.get()) inside = area.contains(t->transform()->position());
    if (inside != playerInCollider) {
        a->setBool(idleID, !inside);
        playerInCollider = inside;
    }
}

void SceneEvent_Hello::remapReferences(const CloneMap& map) {
    collider = map.remap(collider);
    animator = map.remap(animator);
    testObj = map.remap(testObj);
}
