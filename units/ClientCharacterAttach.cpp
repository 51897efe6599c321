// The unit's attach points: where its body parts, bones and ground point are, for the effects on
// it and the scripts. The model component answers the slots and bones it has; the unit's size
// answers the rest.
#include "battle/BattleCGameInterfaceManager.h"
#include "core/eEffectBindPart.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "model_runtime/CVornManager.h"
#include "units/ClientCharacter.h"

// Works out where effects and scripts attach to a unit and how that point is turned.
// GetBindPosition takes body, hand and bone slots from transforms of the model component, the two
// ground slots from the stored bind position and the terrain height, and the other slots from a
// height above the unit. A missing component or transform is not an error: positions fall back to
// the centre height, rotations to the root object and then to identity, and the two bone lookups
// to null, which callers have to check.
Vector3 ClientCharacter::GetBindPosition(int _bindpart, const std::string& _parameter, bool _localspace) {
    PATCH_SLOT_R(Vector3, kGetBindPosition, _bindpart, _parameter, _localspace);
    CVornManager* vm = GetVornManager();
    const float centre = centerPos.y * _modelscale;
    float a = centre;
    switch (_bindpart) {
        case eEffectBindPart_Body:
        case eEffectBindPart_LeftHand:
        case eEffectBindPart_RightHand:
            // The attach transform's world position, also when local space is asked.
            if (vm)
                if (Transform* t = vm->GetBindPart(_bindpart)) return t->position();
            break;
        case eEffectBindPart_Head:
            a = 1.3f * GetModelHight();
            break;
        case eEffectBindPart_Foot: {
            Vector3 p = _bindposition;
            if (!_localspace) p = p + _position;
            const float ground = Saroq::BattleCGameInterfaceManager::_terrainheight;
            // Keeps the point just above the terrain: with ground at 5, a y of 4.8 becomes 5.01,
            // while 5.005 is left as it is.
            if (p.y < ground) p.y = ground + 0.01f;
            return p;
        }
        case eEffectBindPart_Spray: {
            Vector3 p = _bindposition;
            if (!_localspace) p = p + _position;
            p.y = Saroq::BattleCGameInterfaceManager::_terrainheight + 0.01f;
            return p;
        }
        case eEffectBindPart_Bone:
            if (vm)
                if (Transform* t = vm->GetBondTransByName(_parameter)) return t->position();
            break;
        default:  // Back, Weapon and unknown slots: the centre height
            break;
    }
    // A height of 2.6 for a unit at (10, 1, 5) gives (0, 2.6, 0) in local space and (10, 3.6, 5)
    // in the world.
    return _localspace ? Vector3(0, a, 0) : Vector3(_position.x, _position.y + a, _position.z);
}

Quaternion ClientCharacter::GetBindRotation(int _bindpart, const std::string& _parameter) {
    PATCH_SLOT_R(Quaternion, kGetBindRotation, _bindpart, _parameter);
    if (CVornManager* vm = GetVornManager()) {
        Transform* t = nullptr;
        switch (_bindpart) {
            case eEffectBindPart_Body:
            case eEffectBindPart_LeftHand:
            case eEffectBindPart_RightHand:
            case eEffectBindPart_Back:
            case eEffectBindPart_Weapon:
                t = vm->GetBindPart(_bindpart);
                break;
            case eEffectBindPart_Bone:
                t = vm->GetBondTransByName(_parameter);
                break;
            default:
                break;
        }
        // A slot the component has no transform for leaves t null and takes the root's rotation
        // below.
        if (t) return t->rotation();
    }
    SceneObject* root = gameobject.get();
    return root ? root->transform()->rotation() : Quaternion::identity();
}

Transform* ClientCharacter::FindBoneId(const std::string& name) {
    PATCH_SLOT_R(Transform*, kFindBoneId, name);
    CVornManager* vm = GetVornManager();
    return vm ? vm->GetBondTransByName(name) : nullptr;
}

Transform* ClientCharacter::GetBoneTransform(const std::string& _parameter) {
    PATCH_SLOT_R(Transform*, kGetBoneTransform, _parameter);
    CVornManager* vm = GetVornManager();
    // Searches from the component's transform by name, where FindBoneId uses the component's own
    // bone lookup.
    return vm ? CVornManager::DeepFindChildIgnoreCase(vm->transform(), _parameter) : nullptr;
}
