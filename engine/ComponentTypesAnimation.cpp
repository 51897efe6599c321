// The animation component types as templates carry them. Clips are made at run time (the model
// importer builds them from model files); bundles have no clip asset kind yet, so a clip reference
// resolves only when some open source answers the name with a clip.
#include <string>

#include "engine/AnimationClip.h"
#include "engine/ComponentTypes.h"
#include "engine/EngineLog.h"
#include "engine/LegacyAnimation.h"

namespace {

using Type = TemplatePropertyType;

AnimationClip* resolveClip(const TemplateContext& ctx, const std::string& name) {
    Object* o = ctx.resolveAsset && !name.empty() ? ctx.resolveAsset(name) : nullptr;
    auto* clip = dynamic_cast<AnimationClip*>(o);
    if (!clip) EngineLog::warning("LegacyAnimation: no animation clip \"" + name + "\"; it is left out");
    return clip;
}

std::unique_ptr<Component> makeLegacyAnimation(const PropertyBag& raw, const TemplateContext& ctx) {
    const PropertyBag bag = ComponentTypes::checkedProperties("LegacyAnimation", raw,
                                                              {{"enabled", Type::Bool},
                                                               {"playAutomatically", Type::Bool},
                                                               {"clip", Type::AssetRef},
                                                               {"clips", Type::StringList}});
    auto a = std::make_unique<LegacyAnimation>();
    if (bag.find("enabled")) a->setEnabled(bag.getBool("enabled", true));
    a->setPlayAutomatically(bag.getBool("playAutomatically", true));
    if (const TemplateProperty* clips = bag.find("clips"))
        for (const std::string& name : clips->strings)
            if (AnimationClip* c = resolveClip(ctx, name)) a->addClip(c);
    if (const TemplateProperty* def = bag.find("clip"); def && !def->s.empty())
        if (AnimationClip* c = resolveClip(ctx, def->s)) a->setDefaultClip(c);
    return a;
}

}  // namespace

std::vector<std::pair<std::string, ComponentTypes::Factory>> ComponentTypes::animationTypes() {
    return {{std::string(LegacyAnimation::kTypeName), makeLegacyAnimation}};
}
