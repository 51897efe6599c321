// Component types that templates can carry: each registered type name has a factory that builds
// the component from the template's typed properties. References to objects of the same template
// are indices into its object list; references to assets are names, resolved in the template's
// bundle first and then in the other open bundles.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class Component;
class Graphic;
class Image;
class RawImage;
class Renderer;
class Slider;
class Text;
class Object;
class SceneObject;

enum class TemplatePropertyType : uint8_t {
    Bool = 1,
    Int = 2,
    Float = 3,
    String = 4,
    Vector = 5,         // 1 to 4 floats
    ObjectRef = 6,      // index of an object of the template, -1 for none
    AssetRef = 7,       // asset name
    ObjectRefList = 8,  // indices
    StringList = 9,
};

struct TemplateProperty {
    std::string name;
    TemplatePropertyType type = TemplatePropertyType::Int;
    bool b = false;
    int32_t i = 0;
    float f = 0;
    std::string s;
    std::vector<float> v;
    std::vector<int32_t> refs;
    std::vector<std::string> strings;
};

class PropertyBag {
public:
    std::vector<TemplateProperty> items;

    const TemplateProperty* find(std::string_view name) const;
    bool getBool(std::string_view name, bool def = false) const;
    int32_t getInt(std::string_view name, int32_t def = 0) const;
    // Ints read as floats too.
    float getFloat(std::string_view name, float def = 0) const;
    std::string getString(std::string_view name, std::string def = {}) const;
    std::vector<float> getVector(std::string_view name) const;
};

// What a factory can ask while a template is read.
class TemplateContext {
public:
    std::vector<SceneObject*> objects;
    std::function<Object*(const std::string&)> resolveAsset;

    SceneObject* object(int32_t index) const {
        return index >= 0 && static_cast<size_t>(index) < objects.size() ? objects[static_cast<size_t>(index)]
                                                                         : nullptr;
    }
    SceneObject* objectRef(const PropertyBag& bag, std::string_view name) const;
    std::vector<SceneObject*> objectRefs(const PropertyBag& bag, std::string_view name) const;
    Object* asset(const PropertyBag& bag, std::string_view name) const;

    // Runs fn once every component of the template has been added (before any object wakes), for
    // references to components of other objects, which may not exist yet while a factory runs.
    void defer(std::function<void()> fn) const { deferred_.push_back(std::move(fn)); }
    void runDeferred() const;

private:
    mutable std::vector<std::function<void()>> deferred_;
};

class ComponentTypes {
public:
    using Factory = std::function<std::unique_ptr<Component>(const PropertyBag&, const TemplateContext&)>;
    // A later registration of a name replaces the earlier one.
    static void add(std::string typeName, Factory factory);
    static const Factory* find(std::string_view typeName);
    static void remove(std::string_view typeName);

    // The engine's own types, registered before any other: "Camera", "FishEyeFilter", "Canvas",
    // "CanvasGroup" (see docs/formats.md for their properties). "RectTransform" is no component
    // type: the template reader makes it the object's transform.
    static std::vector<std::pair<std::string, Factory>> engineTypes();
    // The animation types ("LegacyAnimation"), part of engineTypes (ComponentTypesAnimation.cpp).
    static std::vector<std::pair<std::string, Factory>> animationTypes();
    // The renderer family, part of engineTypes(): "MeshHolder", "MeshRenderer",
    // "SkinnedMeshRenderer" (engine/ComponentTypesRender.cpp).
    static std::vector<std::pair<std::string, Factory>> renderTypes();
    // The collider, physics, navigation, audio and video types (ComponentTypesPhysics.cpp), with the
    // particle system and the particle, trail and line renderers (ComponentTypesParticles.cpp),
    // part of engineTypes.
    static std::vector<std::pair<std::string, Factory>> physicsTypes();
    static std::vector<std::pair<std::string, Factory>> particleTypes();
    // The interface controls and the event system (ComponentTypesWidgets.cpp).
    static std::vector<std::pair<std::string, Factory>> widgetTypes();
    // The interface graphics ("Graphic", "Image", "RawImage", "Text", "Mask", "RectMask"), part of
    // engineTypes (ComponentTypesInterface.cpp).
    static std::vector<std::pair<std::string, Factory>> interfaceTypes();

    // Warns about every property of bag that the type does not know or that has the wrong kind
    // (integers serve for numbers) and answers the bag without them.
    struct KnownProperty {
        const char* name;
        TemplatePropertyType type;
    };
    static PropertyBag checkedProperties(const char* type, const PropertyBag& bag,
                                         std::initializer_list<KnownProperty> known);
    static PropertyBag checkedProperties(const char* type, const PropertyBag& bag,
                                         std::span<const KnownProperty> known);

    // The properties every renderer type takes (enabled, material, materials, sortingOrder,
    // sortingLayerName, shadowCastingMode, receiveShadows, lightmapIndex, lightmapScaleOffset)
    // followed by a type's own, and the one reader of the shared ones (ComponentTypesRender.cpp).
    static std::vector<KnownProperty> rendererProperties(std::initializer_list<KnownProperty> own = {});
    static void applyRendererProperties(Renderer& r, const char* type, const PropertyBag& bag,
                                        const TemplateContext& ctx);

    // The same for types derived from the interface graphics and controls (widgets of the system
    // folders): the properties "Graphic" (with maskable), "Image", "RawImage" and "Slider" take,
    // followed by a type's own, and their readers (ComponentTypesInterface.cpp,
    // ComponentTypesWidgets.cpp).
    static std::vector<KnownProperty> graphicProperties(std::initializer_list<KnownProperty> own = {});
    static void applyGraphicProperties(Graphic& g, const char* type, const PropertyBag& bag,
                                       const TemplateContext& ctx);
    static std::vector<KnownProperty> imageProperties(std::initializer_list<KnownProperty> own = {});
    static void applyImageProperties(Image& img, const char* type, const PropertyBag& bag,
                                     const TemplateContext& ctx);
    static std::vector<KnownProperty> textProperties(std::initializer_list<KnownProperty> own = {});
    static void applyTextProperties(Text& t, const char* type, const PropertyBag& bag,
                                    const TemplateContext& ctx);
    static std::vector<KnownProperty> rawImageProperties(std::initializer_list<KnownProperty> own = {});
    static void applyRawImageProperties(RawImage& img, const char* type, const PropertyBag& bag,
                                        const TemplateContext& ctx);
    static std::vector<KnownProperty> sliderProperties(std::initializer_list<KnownProperty> own = {});
    static void applySliderProperties(Slider& s, const char* type, const PropertyBag& bag,
                                      const TemplateContext& ctx);

private:
    static std::vector<std::pair<std::string, Factory>> engineCoreTypes();
};
