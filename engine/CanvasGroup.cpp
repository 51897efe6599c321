/*
 * Combines the settings of nested groups for one object. The three static queries share a single
 * upward walk and differ only in what they gather and whether they end it early; nothing is
 * cached.
 */
#include "engine/CanvasGroup.h"

#include <cmath>

#include "engine/MathUtil.h"
#include "engine/SceneObject.h"

namespace {
// Visits the enabled groups from the object upward until one ignores its parents; fn answers
// false to stop early.
template <class F>
void visitGroups(const SceneObject* object, F&& fn) {
    for (const SceneObject* o = object; o; o = o->parentObject()) {
        bool stop = false;
        for (CanvasGroup* g : o->getAll<CanvasGroup>()) {
            if (!g->enabled()) continue;
            if (!fn(*g)) return;
            stop = stop || g->ignoreParentGroups();
        }
        // Tested only after the whole object is visited, so a group that ignores its parents does
        // not hide other groups beside it.
        if (stop) return;
    }
}
}  // namespace

void CanvasGroup::setAlpha(float a) {
    if (std::isnan(a)) return;
    alpha_ = MathUtil::clamp01(a);
}

float CanvasGroup::combinedAlpha(const SceneObject* object) {
    float a = 1.0f;
    visitGroups(object, [&](const CanvasGroup& g) {
        // Alphas multiply: 0.5 under 0.5 gives 0.25, and no group at all gives 1.
        a *= g.alpha();
        return true;
    });
    return a;
}

bool CanvasGroup::raycastsAllowed(const SceneObject* object) {
    bool allowed = true;
    visitGroups(object, [&](const CanvasGroup& g) {
        // The walk ends at the first refusal, so overwriting the value still amounts to requiring
        // consent from each visited group.
        allowed = g.blocksRaycasts();
        return allowed;
    });
    return allowed;
}

bool CanvasGroup::interactionAllowed(const SceneObject* object) {
    bool allowed = true;
    visitGroups(object, [&](const CanvasGroup& g) {
        allowed = g.interactable();
        return allowed;
    });
    return allowed;
}
