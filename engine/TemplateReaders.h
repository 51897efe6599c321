#pragma once
// Helpers shared by every template-type registry: references to other objects of the template,
// resolved once the whole template is built.
#include <string>
#include <type_traits>

#include "engine/ComponentTypes.h"
#include "engine/EngineLog.h"
#include "engine/Object.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"

namespace TemplateReaders {

// Once the template is built, hands `set` the component T of the object the property names (the
// transform for rect transforms); an object without one is reported and the reference left unset.
template <class T, class C, class Set>
void refer(const char* type, const PropertyBag& bag, const TemplateContext& ctx, const char* name, C* self,
           Set set) {
    const TemplateProperty* p = bag.find(name);
    if (!p || p->i < 0) return;
    WeakRef<SceneObject> on(ctx.objectRef(bag, name));
    WeakRef<C> me(self);
    const std::string what = std::string(type) + " " + name;
    ctx.defer([on, me, set, what] {
        C* c = me.get();
        SceneObject* o = on.get();
        if (!c) return;
        T* target = nullptr;
        if (o) {
            if constexpr (std::is_same_v<T, RectTransform>)
                target = dynamic_cast<RectTransform*>(o->transform());
            else
                target = o->get<T>();
        }
        if (!target) {
            EngineLog::warning(what + " names an object without one; it is left unset");
            return;
        }
        set(*c, target);
    });
}

}  // namespace TemplateReaders
