// A component: behaviour or data attached to a scene object. Hooks are virtual and run in
// component creation order.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string_view>
#include <type_traits>

#include "engine/Object.h"

class SceneObject;
class Transform;
class CloneMap;
class Routine;
class RoutineHandle;

// Which per-frame style hooks a component type overrides, so the loop only visits those.
enum HookBits : uint8_t {
    kHookFrame = 1,
    kHookLate = 2,
    kHookFixed = 4,
    kHookAll = 7,
};

class Component : public Object {
public:
    Component();
    ~Component() override;

    SceneObject* sceneObject() const { return owner_; }
    Transform* transform() const;

    // Behaviours may be switched off; other components are always enabled.
    bool enabled() const { return enabled_; }
    // Hooks run: created, owner active in the hierarchy, and enabled.
    bool isActiveAndEnabled() const { return live_; }
    bool isCreated() const { return created_; }
    bool isStarted() const { return started_; }
    // Creation sequence: the order hooks run in.
    uint64_t sequence() const { return sequence_; }

    // The type's name as text (used by look-ups by type name). Declare with ENGINE_COMPONENT.
    virtual std::string_view typeName() const { return "Component"; }

    // A copy of this component's own state for a template copy (owner not set). Components that
    // cannot be copied answer null, and the copy simply lacks them. Use ENGINE_CLONEABLE.
    virtual std::unique_ptr<Component> clone() const { return nullptr; }
    // After a whole tree is copied, rewrites references that pointed into the template.
    virtual void remapReferences(const CloneMap& map) {}

    // Hooks.
    virtual void onCreated() {}
    virtual void onEnabled() {}
    virtual void onDisabled() {}
    virtual void onStarted() {}
    virtual void onFrame() {}
    virtual void onLateFrame() {}
    virtual void onFixedStep() {}
    virtual void onDestroyed() {}
    virtual void onPause(bool paused) {}
    virtual void onFocus(bool focused) {}
    virtual void onQuit() {}
    virtual void onRectSizeChanged() {}
    // A named message (see SceneObject::sendMessage). Answer true when handled.
    virtual bool onMessage(std::string_view method, std::string_view arg) { return false; }

    uint8_t hookBits() const { return hookBits_; }

    // Routines owned by this component (see engine/Routine.h). They stop when the component is
    // destroyed or its object leaves the active hierarchy.
    RoutineHandle startRoutine(Routine&& r);
    void stopRoutine(RoutineHandle h);
    void stopAllRoutines();

    // Runs one hook, logging an escaping exception as type exception (it ends only that hook).
    template <class F>
    void invokeHook(const char* hookName, F&& f) {
        // The hook may destroy this component; its slot tells afterwards whether it is still there.
        const uint32_t slot = slotIndex();
        try {
            f();
        } catch (const std::exception& e) {
            reportHookException(this, slot, hookName, e.what());
        } catch (...) {
            reportHookException(this, slot, hookName, "unknown exception");
        }
    }

protected:
    // Copies the component's settings (the enabled flag); the copy starts unattached and uncreated.
    Component(const Component& other);
    void setEnabledFlag(bool on);
    void destroyNow() override;

private:
    friend class SceneObject;
    friend class ComponentLifecycle;
    friend class HookList;
    template <class T>
    friend struct HookMaskOf;
    static void reportHookException(const Component* self, uint32_t slot, const char* hookName,
                                    const char* what);
    void stopRoutinesOnDeactivate();

    SceneObject* owner_ = nullptr;
    uint64_t sequence_;
    uint8_t hookBits_ = kHookAll;
    bool enabled_ = true;
    bool created_ = false;
    bool live_ = false;  // onEnabled ran and onDisabled has not
    bool started_ = false;
    bool startQueued_ = false;
    bool destroying_ = false;
};

// A component with a public enabled switch.
class Behaviour : public Component {
public:
    void setEnabled(bool on) { setEnabledFlag(on); }
    std::string_view typeName() const override { return "Behaviour"; }
};

// Computes a type's hook bits from which of the loop hooks it overrides.
template <class T>
struct HookMaskOf {
    static constexpr uint8_t value =
        (std::is_same_v<decltype(&T::onFrame), void (Component::*)()> ? 0 : kHookFrame) |
        (std::is_same_v<decltype(&T::onLateFrame), void (Component::*)()> ? 0 : kHookLate) |
        (std::is_same_v<decltype(&T::onFixedStep), void (Component::*)()> ? 0 : kHookFixed);
};

// In a component class body: names the type for look-ups by type name.
#define ENGINE_COMPONENT(Type)                           \
public:                                                  \
    static constexpr std::string_view kTypeName = #Type; \
    std::string_view typeName() const override {         \
        return kTypeName;                                \
    }

// In a component class body: copy-constructs the component for template copies.
#define ENGINE_CLONEABLE(Type)                          \
public:                                                 \
    std::unique_ptr<Component> clone() const override { \
        return std::make_unique<Type>(*this);           \
    }
