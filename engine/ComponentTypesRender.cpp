// The renderer family as templates carry it (every renderer type takes the renderer properties
// first, then its own) (docs/formats.md lists the properties). Meshes and
// materials are asset references; bones are object references of the same template.
#include <string>

#include "engine/ComponentTypes.h"
#include "engine/EngineLog.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/MeshHolder.h"
#include "engine/MeshRenderer.h"
#include "engine/SceneObject.h"
#include "engine/SkinnedMeshRenderer.h"

namespace {

using Type = TemplatePropertyType;
// Resolves one asset property to the wanted class, or null. An absent property and an empty name
// both count as "none" and stay silent; a name that resolves to nothing or to another class is
// warned about. Callers can pass the result straight to a setter.
template <class T>
T* typedAsset(const PropertyBag& bag, const TemplateContext& ctx, const char* type, const char* prop) {
    const TemplateProperty* p = bag.find(prop);
    if (!p || p->s.empty()) return nullptr;
    Object* o = ctx.asset(bag, prop);
    T* t = dynamic_cast<T*>(o);
    if (!t)
        EngineLog::warning(std::string(type) + " " + prop + " \"" + p->s + "\" " +
                           (o ? "is no asset of the right kind" : "is not loaded") + "; none is set");
    return t;
}

}  // namespace

// Takes the base class, so one routine serves each renderer type; the type name is passed in only
// for the messages. The names read here must also stand in rendererProperties(), which the callers
// use to check the bag first.
void ComponentTypes::applyRendererProperties(Renderer& r, const char* type, const PropertyBag& bag,
                                             const TemplateContext& ctx) {
    if (bag.find("enabled")) r.setEnabled(bag.getBool("enabled", true));
    if (const TemplateProperty* list = bag.find("materials")) {
        std::vector<Material*> ms;
        for (const std::string& name : list->strings) {
            // The resolver may be unset, and calling an empty one would fail, so that case is
            // treated like an asset that isn't loaded.
            Object* o = ctx.resolveAsset ? ctx.resolveAsset(name) : nullptr;
            auto* m = dynamic_cast<Material*>(o);
            if (!m)
                EngineLog::warning(std::string(type) + " material \"" + name +
                                   "\" is not loaded; the slot is empty");
            // Null is pushed as well, to keep the slots aligned: for the names a, b, c with b not
            // loaded, c still lands in slot 2 instead of sliding to slot 1.
            ms.push_back(m);
        }
        r.setSharedMaterials(ms);
    }
    // Comes after the list, so when a template has both, the single material is applied on top of
    // what the list set.
    if (bag.find("material")) r.setSharedMaterial(typedAsset<Material>(bag, ctx, type, "material"));
    // Here, and for shadows and lightmap index below, the fallback is a literal that overwrites
    // the constructor's value when the property is absent.
    r.setSortingOrder(bag.getInt("sortingOrder", 0));
    if (bag.find("sortingLayerName")) r.setSortingLayerName(bag.getString("sortingLayerName"));
    // Names are matched exactly, case included; an unmatched one leaves the mode as it was.
    if (bag.find("shadowCastingMode")) {
        const std::string mode = bag.getString("shadowCastingMode");
        if (mode == "Off")
            r.setShadowCastingMode(ShadowCastingMode::Off);
        else if (mode == "On")
            r.setShadowCastingMode(ShadowCastingMode::On);
        else if (mode == "TwoSided")
            r.setShadowCastingMode(ShadowCastingMode::TwoSided);
        else if (mode == "ShadowsOnly")
            r.setShadowCastingMode(ShadowCastingMode::ShadowsOnly);
        else
            EngineLog::warning(std::string(type) + " shadow casting mode \"" + mode +
                               "\" is unknown; On is kept");
    }
    r.setReceiveShadows(bag.getBool("receiveShadows", true));
    r.setLightmapIndex(bag.getInt("lightmapIndex", -1));
    if (bag.find("lightmapScaleOffset")) {
        const std::vector<float> v = bag.getVector("lightmapScaleOffset");
        // The length test guards the four index reads. The numbers are passed on in template
        // order.
        if (v.size() == 4)
            r.setLightmapScaleOffset(Vector4(v[0], v[1], v[2], v[3]));
        else
            EngineLog::warning(std::string(type) +
                               " lightmapScaleOffset needs 4 numbers; (1, 1, 0, 0) is kept");
    }
}

// Returns the shared names followed by the type's own. The entries of own are copied, since an
// initializer list doesn't outlive the call expression that made it.
std::vector<ComponentTypes::KnownProperty> ComponentTypes::rendererProperties(
    std::initializer_list<KnownProperty> own) {
    std::vector<KnownProperty> all = {{"enabled", Type::Bool},
                                      {"material", Type::AssetRef},
                                      {"materials", Type::StringList},
                                      {"sortingOrder", Type::Int},
                                      {"sortingLayerName", Type::String},
                                      {"shadowCastingMode", Type::String},
                                      {"receiveShadows", Type::Bool},
                                      {"lightmapIndex", Type::Int},
                                      {"lightmapScaleOffset", Type::Vector}};
    all.insert(all.end(), own.begin(), own.end());
    return all;
}

namespace {

// Not a renderer, so it accepts neither the shared properties nor "enabled". The mesh is set even
// when null.
std::unique_ptr<Component> makeMeshHolder(const PropertyBag& raw, const TemplateContext& ctx) {
    const PropertyBag bag = ComponentTypes::checkedProperties("MeshHolder", raw, {{"mesh", Type::AssetRef}});
    auto h = std::make_unique<MeshHolder>();
    h->setSharedMesh(typedAsset<Mesh>(bag, ctx, "MeshHolder", "mesh"));
    return h;
}

// Has no properties of its own, so it checks against the shared list alone.
std::unique_ptr<Component> makeMeshRenderer(const PropertyBag& raw, const TemplateContext& ctx) {
    const PropertyBag bag =
        ComponentTypes::checkedProperties("MeshRenderer", raw, ComponentTypes::rendererProperties());
    auto r = std::make_unique<MeshRenderer>();
    ComponentTypes::applyRendererProperties(*r, "MeshRenderer", bag, ctx);
    return r;
}

// Applies the shared renderer properties first, then mesh, bones, quality and bounds. Bones and
// root bone are scene objects in the template, and their transforms are what the renderer
// receives.
std::unique_ptr<Component> makeSkinnedMeshRenderer(const PropertyBag& raw, const TemplateContext& ctx) {
    const char* type = "SkinnedMeshRenderer";
    const PropertyBag bag = ComponentTypes::checkedProperties(
        type, raw,
        ComponentTypes::rendererProperties({{"mesh", Type::AssetRef},
                                            {"bones", Type::ObjectRefList},
                                            {"rootBone", Type::ObjectRef},
                                            {"quality", Type::Int},
                                            {"updateWhenOffscreen", Type::Bool},
                                            {"localBoundsCenter", Type::Vector},
                                            {"localBoundsSize", Type::Vector}}));
    auto r = std::make_unique<SkinnedMeshRenderer>();
    ComponentTypes::applyRendererProperties(*r, type, bag, ctx);
    r->setSharedMesh(typedAsset<Mesh>(bag, ctx, type, "mesh"));
    if (bag.find("bones")) {
        std::vector<Transform*> bones;
        // A reference that yields no object becomes a null entry, so the bones after it keep their
        // index.
        for (SceneObject* o : ctx.objectRefs(bag, "bones")) bones.push_back(o ? o->transform() : nullptr);
        r->setBones(bones);
    }
    // An unresolved root bone is skipped without a message here.
    if (SceneObject* root = ctx.objectRef(bag, "rootBone")) r->setRootBone(root->transform());
    if (bag.find("quality")) {
        const int32_t q = bag.getInt("quality");
        // The accepted values have a gap: 3 is refused, though it lies between valid ones, so a
        // plain range check would not do.
        if (q == 0 || q == 1 || q == 2 || q == 4)
            r->setQuality(static_cast<SkinQuality>(q));
        else
            EngineLog::warning(std::string(type) + " quality " + std::to_string(q) +
                               " is not 0 (auto), 1, 2 or 4; auto is kept");
    }
    r->setUpdateWhenOffscreen(bag.getBool("updateWhenOffscreen", false));
    if (bag.find("localBoundsCenter") || bag.find("localBoundsSize")) {
        std::vector<float> c = bag.getVector("localBoundsCenter"), s = bag.getVector("localBoundsSize");
        // Either half may be left out and then counts as zeros: a size of (2, 2, 2) alone gives a
        // box of that size around the origin. If one half has a wrong length, both are ignored,
        // and the resize below never cuts numbers off.
        if ((c.empty() || c.size() == 3) && (s.empty() || s.size() == 3)) {
            c.resize(3, 0.0f);
            s.resize(3, 0.0f);
            r->setLocalBounds(Bounds(Vector3(c[0], c[1], c[2]), Vector3(s[0], s[1], s[2])));
        } else {
            EngineLog::warning(std::string(type) + " local bounds need 3 numbers each; the mesh's are kept");
        }
    }
    return r;
}

}  // namespace

// Lists the builders under the names templates use; a new renderer type needs its entry here to be
// found.
std::vector<std::pair<std::string, ComponentTypes::Factory>> ComponentTypes::renderTypes() {
    return {{std::string(MeshHolder::kTypeName), makeMeshHolder},
            {std::string(MeshRenderer::kTypeName), makeMeshRenderer},
            {std::string(SkinnedMeshRenderer::kTypeName), makeSkinnedMeshRenderer}};
}
