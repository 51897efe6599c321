#pragma once
// Helpers shared by every template-type registry: the component switch, fixed-size number
// lists, and references to other objects of the template, resolved once the whole template is
// built.
#include <string>
#include <type_traits>
#include <vector>

#include "engine/ComponentTypes.h"
#include "engine/EngineLog.h"
#include "engine/Object.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"

namespace TemplateReaders {

// The component's switch, when the template sets it.
template <class T>
void applyEnabled(T& c, const PropertyBag& bag) {
    if (bag.find("enabled")) c.setEnabled(bag.getBool("enabled", true));
}

// Property `name` as exactly n numbers into out (true). Absent: false. Another count: false, out
// unusable, and a warning naming the type and the property (the caller keeps its default).
inline bool numbers(const char* type, const PropertyBag& bag, const char* name, size_t n,
                    std::vector<float>& out) {
    if (!bag.find(name)) return false;
    out = bag.getVector(name);
    if (out.size() == n) return true;
    EngineLog::warning(std::string(type) + " " + name + " needs " + std::to_string(n) +
                       " numbers; the default is kept");
    return false;
}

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
