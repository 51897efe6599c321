// The kits' component types as templates carry them (see docs/formats.md, "Kit components"):
// the interface tweeners, secondary motion, the two skeleton components and the GPU-skinning
// player. The program registers
// them once at start-up, beside its own types.
#pragma once

#include <initializer_list>
#include <vector>

#include "engine/ComponentTypes.h"

class Tweener;

class KitComponentTypes {
public:
    static void Register();

    // The settings every tweener takes (enabled, delay, duration, style, ease, curve,
    // ignoreTimeScale) followed by a tweener type's own, and their reader, for tweeners of the
    // system folders.
    static std::vector<ComponentTypes::KnownProperty> tweenerProperties(
        std::initializer_list<ComponentTypes::KnownProperty> own = {});
    static void applyTweenerProperties(Tweener& t, const char* type, const PropertyBag& bag);
};
