/*
 * Numbers components as they are made, hands enable switches and routines on to ComponentLifecycle
 * and Routines, and carries out a component's destruction. The number given at construction fixes
 * its place in the hook lists. Destruction goes from disabling to stopping routines, the destroyed
 * hook and detaching, and ends in delete.
 */
#include "engine/Component.h"

#include <string>

#include "engine/ComponentLifecycle.h"
#include "engine/EngineLog.h"
#include "engine/Routine.h"
#include "engine/SceneObject.h"

namespace {
uint64_t g_nextSequence = 1;
}

Component::Component() : sequence_(g_nextSequence++) {}

// The copy needs its own sequence: HookList finds entries by it, so a shared number would let one
// component overwrite the other's entry.
Component::Component(const Component& other)
    : Object(other), sequence_(g_nextSequence++), hookBits_(other.hookBits_), enabled_(other.enabled_) {}

Component::~Component() = default;

Transform* Component::transform() const {
    return owner_ ? owner_->transform() : nullptr;
}

void Component::setEnabledFlag(bool on) {
    ComponentLifecycle::setEnabled(this, on);
}

void Component::reportHookException(const Component* self, uint32_t slot, const char* hookName,
                                    const char* what) {
    // self may already be deleted, so only its address is compared until the slot proves it is
    // still there.
    if (!self || ObjectSlots::at(slot).object != static_cast<const Object*>(self)) {
        EngineLog::exception(what, std::string("(component destroyed or removed by the hook).") + hookName);
        return;
    }
    const Component* c = self;
    std::string stack = std::string(c->typeName()) + "." + hookName;
    if (c->owner_) stack += " on \"" + c->owner_->name() + "\"";
    EngineLog::exception(what, stack);
}

void Component::stopRoutinesOnDeactivate() {
    Routines::stopAll(this);
}

RoutineHandle Component::startRoutine(Routine&& r) {
    return Routines::start(this, std::move(r));
}
void Component::stopRoutine(RoutineHandle h) {
    Routines::stop(h);
}
void Component::stopAllRoutines() {
    Routines::stopAll(this);
}

void Component::destroyNow() {
    if (destroying_) return;
    if (!owner_) {
        delete this;
        return;
    }
    if (owner_->destroying_) return;  // the object's own destroy takes care of it
    if (this == static_cast<Component*>(owner_->transform())) {
        EngineLog::error("A transform cannot be destroyed on its own; destroy its scene object instead");
        return;
    }
    // Set before any hook runs: a nested destroyNow returns at once, and setEnabled or activate
    // cannot make the component live again.
    destroying_ = true;
    if (live_) ComponentLifecycle::makeDead(this);
    stopRoutinesOnDeactivate();
    if (created_) {
        invokeHook("destroyed", [this] { onDestroyed(); });
        ComponentLifecycle::created().remove(this);
    }
    owner_->detachComponent(this);
    delete this;
}
