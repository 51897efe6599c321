#pragma once
// A component base that caches look-ups of its transform, its scene object and seven sibling
// components (animator, audio source, rigid body, collider, character controller, navigation-mesh
// agent and obstacle).
//
// The transform and scene object are fetched again whenever the cached reference is null or
// destroyed. A sibling look-up runs only while its flag is set and the cached reference is null or
// destroyed; a look-up that finds nothing clears the flag, and from then on the property answers
// null without looking again.
#include <array>

#include "engine/Animator.h"
#include "engine/AudioSource.h"
#include "engine/CharacterController.h"
#include "engine/Collider.h"
#include "engine/Component.h"
#include "engine/NavigationAgent.h"
#include "engine/Object.h"
#include "engine/Rigidbody.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"

class BehaviourBase : public Behaviour {
public:
    enum class CachedSlot {
        Animator,
        AudioSource,
        Rigidbody,
        Collider,
        CharacterController,
        NavMeshAgent,
        NavMeshObstacle,
        Count
    };

    Transform* CachedTransform() {
        if (!m_transform) m_transform = transform();
        return m_transform.get();
    }
    SceneObject* CachedGameObject() {
        if (!m_gameObject) m_gameObject = sceneObject();
        return m_gameObject.get();
    }

    Animator* CachedAnimator() { return Cached<Animator>(CachedSlot::Animator); }
    AudioSource* CachedAudioSource() { return Cached<AudioSource>(CachedSlot::AudioSource); }
    Rigidbody* CachedRigidbody() { return Cached<Rigidbody>(CachedSlot::Rigidbody); }
    // Any collider kind, a character controller included (it is one).
    Collider* CachedCollider() { return Cached<Collider>(CachedSlot::Collider); }
    CharacterController* CachedCharacterController() {
        return Cached<CharacterController>(CachedSlot::CharacterController);
    }
    NavigationAgent* CachedNavMeshAgent() { return Cached<NavigationAgent>(CachedSlot::NavMeshAgent); }
    NavigationObstacle* CachedNavMeshObstacle() {
        return Cached<NavigationObstacle>(CachedSlot::NavMeshObstacle);
    }

private:
    template <class T>
    T* Cached(CachedSlot slot) {
        Slot& s = m_slots[static_cast<size_t>(slot)];
        if (Component* c = s.ref.get()) return dynamic_cast<T*>(c);
        if (!s.lookUp) return nullptr;
        SceneObject* owner = sceneObject();
        T* found = owner ? owner->get<T>() : nullptr;
        if (found == nullptr) {
            s.lookUp = false;
            return nullptr;
        }
        s.ref = found;
        return found;
    }

    struct Slot {
        bool lookUp = true;
        WeakRef<Component> ref;
    };

    WeakRef<Transform> m_transform;
    WeakRef<SceneObject> m_gameObject;
    std::array<Slot, static_cast<size_t>(CachedSlot::Count)> m_slots{};
};
