// Picking a unit on screen: the ray cast against the units' colliders.
#include <charconv>
#include <string>

#include "engine/Physics.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "units/ClientCharacterManager.h"

namespace {

constexpr int32_t kPickLayerMask = 1 << 8;
constexpr float kPickDistance = 100.0f;

// The id after the last "_" of a unit object's name; 0 when it does not parse.
uint32_t IdInName(const std::string& name, size_t underscore) {
    uint32_t id = 0;
    const char* first = name.data() + underscore + 1;
    const char* last = name.data() + name.size();
    auto [end, ec] = std::from_chars(first, last, id);
    if (ec != std::errc() || end != last) return 0;
    return id;
}

}  // namespace

ClientCharacter* ClientCharacterManager::GetRayCastCharacter(const Ray& ray) {
    // A replacement is handed the ray as its origin and direction.
    PATCH_SLOT_R(ClientCharacter*, kGetRayCastCharacter, ray.origin, ray.direction);
    const size_t count = Physics::raycastNonAlloc(ray, hits, kPickDistance, kPickLayerMask);
    if (count == 0) return nullptr;
    const uint16_t side = GetMainRole()->GetSide();
    auto enemy = [side](ClientCharacter* unit) {
        return unit != nullptr && unit->GetSide() != side && !unit->IsDead();
    };
    for (size_t i = 0; i < count && i < hits.size(); ++i) {
        Collider* collider = hits[i].collider;
        if (collider == nullptr || collider->sceneObject() == nullptr) continue;
        ::Transform* parent = collider->sceneObject()->transform()->parent();
        if (parent == nullptr) continue;
        SceneObject* object = parent->sceneObject();
        const std::string& name = object->name();
        const size_t underscore = name.rfind('_');
        if (underscore == std::string::npos) {
            for (auto& [id, unit] : _clientcharacters)
                if (unit->GetGameObject() == object) {
                    if (enemy(unit)) return unit;
                    break;
                }
            continue;
        }
        ClientCharacter* unit = GetClientCharacter(IdInName(name, underscore));
        if (enemy(unit)) return unit;
    }
    return nullptr;
}
