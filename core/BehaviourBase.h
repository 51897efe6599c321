#pragma once
// A component base that caches look-ups of its transform, its scene object and seven sibling
// components (animator, audio source, rigid body, collider, character controller, navigation-mesh
// agent and obstacle).
//
// The transform and scene object are fetched again whenever the cached reference is null or
// destroyed. A sibling look-up runs only while its flag is set and the cached reference is null or
// destroyed; a look-up that finds nothing clears the flag, and from then on the property answers
// null without looking again. The sibling slots are typed at the call (Cached<T>(slot)), so a
// property for an engine component kind is one line: T* CachedCollider() { return
// Cached<T>(CachedSlot::Collider); }.
#include <array>

#include "engine/Component.h"
#include "engine/Object.h"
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

private:
    struct Slot {
        bool lookUp = true;
        WeakRef<Component> ref;
    };

    WeakRef<Transform> m_transform;
    WeakRef<SceneObject> m_gameObject;
    std::array<Slot, static_cast<size_t>(CachedSlot::Count)> m_slots{};
};
