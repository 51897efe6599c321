// The interface graphics as templates carry them (properties in docs/formats.md). Asset references
// name a sprite atlas, texture, font or material in the template's bundle or another open one; one
// that does not resolve to an asset of the right kind is reported and nothing is set.
#include <initializer_list>
#include <string>

#include "engine/ComponentTypes.h"
#include "engine/EngineLog.h"
#include "engine/Font.h"
#include "engine/Graphic.h"
#include "engine/Image.h"
#include "engine/Mask.h"
#include "engine/Material.h"
#include "engine/RawImage.h"
#include "engine/SpriteAtlas.h"
#include "engine/TemplateReaders.h"
#include "engine/Text.h"
#include "engine/Texture.h"

namespace {

using TemplateReaders::applyEnabled;

using Type = TemplatePropertyType;
using Known = ComponentTypes::KnownProperty;

// Used where the property table is a fixed braced list; tables built as vectors go straight to the
// span overload of checkedProperties.
PropertyBag checked(const char* type, const PropertyBag& bag, std::initializer_list<Known> known) {
    return ComponentTypes::checkedProperties(type, bag, known);
}

// The asset a reference names, of kind T; null (and a warning) when it names none or another kind.
template <class T>
T* assetOf(const char* type, const char* property, const char* kind, const PropertyBag& bag,
           const TemplateContext& ctx) {
    const TemplateProperty* p = bag.find(property);
    // An absent property or an empty name counts as a wish for no asset and returns null without a
    // warning.
    if (!p || p->s.empty()) return nullptr;
    // dynamic_cast turns a null pointer into null, so an asset that was not found and one of
    // another kind both end in the single warning below.
    auto* t = dynamic_cast<T*>(ctx.asset(bag, property));
    if (!t)
        EngineLog::warning(std::string(type) + " " + property + " \"" + p->s + "\" is no loaded " + kind +
                           "; none is set");
    return t;
}

// Index of text among names, or -1 (with a warning naming the default kept).
int pick(const char* type, const char* property, const std::string& text,
         std::initializer_list<const char*> names) {
    // The result is the position in the list, and callers cast it to an enum. The names must
    // therefore stand in the order of the enumerators: "Tiled" among Simple, Sliced, Tiled, Filled
    // gives 2. The comparison is exact, including case.
    int i = 0;
    for (const char* n : names) {
        if (text == n) return i;
        ++i;
    }
    EngineLog::warning(std::string(type) + " " + property + " \"" + text +
                       "\" is unknown; the default is kept");
    // Callers must test for -1 before casting, or the enum would get a value outside its names.
    return -1;
}

// The properties every graphic reads: enabled, color, raycastTarget, material (and maskable).
void applyGraphic(const char* type, Graphic& g, const PropertyBag& bag, const TemplateContext& ctx) {
    // Shared by the graphic types below. The type name is a parameter so that a warning names the
    // component the template asked for, even when another type reuses this reader. The bag is
    // expected to have passed checkedProperties already.
    applyEnabled(g, bag);
    if (bag.find("color")) {
        const std::vector<float> c = bag.getVector("color");
        // Guards the indexing of c[0] to c[2]. A list of three gets alpha 1: {0, 0, 1} becomes
        // Color(0, 0, 1, 1).
        if (c.size() == 3 || c.size() == 4)
            g.setColor(Color(c[0], c[1], c[2], c.size() == 4 ? c[3] : 1.0f));
        else
            EngineLog::warning(std::string(type) + " color needs 3 or 4 components; white is kept");
    }
    // Written even when absent, so a graphic built from a template is a raycast target unless the
    // template says false.
    g.setRaycastTarget(bag.getBool("raycastTarget", true));
    // Null stands for both "not given" and "not resolved"; either way setMaterial is not called
    // and the graphic keeps what it had.
    if (Material* m = assetOf<Material>(type, "material", "material", bag, ctx)) g.setMaterial(m);
    // The cast fails for a graphic that does not derive from MaskableGraphic, and the flag is then
    // skipped; that is how one reader serves both kinds.
    if (auto* mg = dynamic_cast<MaskableGraphic*>(&g)) mg->setMaskable(bag.getBool("maskable", true));
}

// Expands to bare entries without outer braces, so it can be spliced into a longer braced list.
// makeGraphic and graphicProperties both use it; an entry added here is accepted by all types
// built on them, and applyGraphic must read it too.
#define GRAPHIC_PROPERTIES                                                             \
    {"enabled", Type::Bool}, {"color", Type::Vector}, {"raycastTarget", Type::Bool}, { \
        "material", Type::AssetRef                                                     \
    }

std::unique_ptr<Component> makeGraphic(const PropertyBag& raw, const TemplateContext& ctx) {
    // The table leaves out "maskable", which graphicProperties adds, so a template that gives it
    // to a plain Graphic gets the unknown-property warning.
    const PropertyBag bag = checked("Graphic", raw, {GRAPHIC_PROPERTIES});
    auto g = std::make_unique<Graphic>();
    applyGraphic("Graphic", *g, bag, ctx);
    return g;
}

// The table and the reader are public members of ComponentTypes, so another type that extends
// Image can take both, add its own entries and pass its own name. This factory uses them with
// nothing added.
std::unique_ptr<Component> makeImage(const PropertyBag& raw, const TemplateContext& ctx) {
    const PropertyBag bag =
        ComponentTypes::checkedProperties("Image", raw, ComponentTypes::imageProperties());
    auto img = std::make_unique<Image>();
    ComponentTypes::applyImageProperties(*img, "Image", bag, ctx);
    return img;
}

std::unique_ptr<Component> makeRawImage(const PropertyBag& raw, const TemplateContext& ctx) {
    const PropertyBag bag =
        ComponentTypes::checkedProperties("RawImage", raw, ComponentTypes::rawImageProperties());
    auto img = std::make_unique<RawImage>();
    ComponentTypes::applyRawImageProperties(*img, "RawImage", bag, ctx);
    return img;
}

std::unique_ptr<Component> makeText(const PropertyBag& raw, const TemplateContext& ctx) {
    // The table must cover what applyTextProperties reads: a name missing from it would be dropped
    // here and look absent there.
    const PropertyBag bag = ComponentTypes::checkedProperties("Text", raw, ComponentTypes::textProperties());
    auto t = std::make_unique<Text>();
    ComponentTypes::applyTextProperties(*t, "Text", bag, ctx);
    return t;
}

std::unique_ptr<Component> makeMask(const PropertyBag& raw, const TemplateContext&) {
    const PropertyBag bag = checked("Mask", raw, {{"enabled", Type::Bool}, {"showMaskGraphic", Type::Bool}});
    auto m = std::make_unique<Mask>();
    applyEnabled(*m, bag);
    // Without the property the mask's own graphic is shown, whatever the constructor chose.
    m->setShowMaskGraphic(bag.getBool("showMaskGraphic", true));
    return m;
}

std::unique_ptr<Component> makeRectMask(const PropertyBag& raw, const TemplateContext&) {
    // "enabled" is the one property accepted; other names are reported and dropped.
    const PropertyBag bag = checked("RectMask", raw, {{"enabled", Type::Bool}});
    auto m = std::make_unique<RectMask>();
    applyEnabled(*m, bag);
    return m;
}

}  // namespace

std::vector<std::pair<std::string, ComponentTypes::Factory>> ComponentTypes::interfaceTypes() {
    // Each kTypeName is the name under which a template finds the factory beside it.
    return {
        {std::string(Graphic::kTypeName), makeGraphic},   {std::string(Image::kTypeName), makeImage},
        {std::string(RawImage::kTypeName), makeRawImage}, {std::string(Text::kTypeName), makeText},
        {std::string(Mask::kTypeName), makeMask},         {std::string(RectMask::kTypeName), makeRectMask}};
}

std::vector<ComponentTypes::KnownProperty> ComponentTypes::graphicProperties(
    std::initializer_list<KnownProperty> own) {
    // A vector is needed because the shared entries and the caller's are joined at run time.
    std::vector<KnownProperty> all{GRAPHIC_PROPERTIES, {"maskable", Type::Bool}};
    // The caller's entries go last on purpose: checkedProperties lets the last entry of a name
    // win, so an extending type can override the kind of a shared property.
    all.insert(all.end(), own.begin(), own.end());
    return all;
}

void ComponentTypes::applyGraphicProperties(Graphic& g, const char* type, const PropertyBag& bag,
                                            const TemplateContext& ctx) {
    // Opens the file-local reader to other component types. The argument order differs: the
    // graphic comes first here and the type name first there.
    applyGraphic(type, g, bag, ctx);
}

std::vector<ComponentTypes::KnownProperty> ComponentTypes::imageProperties(
    std::initializer_list<KnownProperty> own) {
    // A new entry here needs a matching read in applyImageProperties; without it the property
    // would be accepted and have no effect.
    std::vector<KnownProperty> all = graphicProperties({{"atlas", Type::AssetRef},
                                                        {"sprite", Type::String},
                                                        {"imageType", Type::String},
                                                        {"fillCenter", Type::Bool},
                                                        {"fillMethod", Type::String},
                                                        {"fillOrigin", Type::Int},
                                                        {"fillAmount", Type::Float},
                                                        {"fillClockwise", Type::Bool},
                                                        {"preserveAspect", Type::Bool},
                                                        {"alphaHitThreshold", Type::Float}});
    all.insert(all.end(), own.begin(), own.end());
    return all;
}

void ComponentTypes::applyImageProperties(Image& img, const char* type, const PropertyBag& bag,
                                          const TemplateContext& ctx) {
    // The shared graphic properties are applied first, then those of the image itself.
    applyGraphic(type, img, bag, ctx);
    if (bag.find("sprite")) {
        const std::string name = bag.getString("sprite");
        // The atlas is fetched just to look up the sprite, so it matters only together with
        // "sprite".
        SpriteAtlas* atlas = assetOf<SpriteAtlas>(type, "atlas", "sprite atlas", bag, ctx);
        Sprite* s = atlas ? atlas->getSprite(name) : nullptr;
        // Three outcomes are handled here: the sprite is found, the atlas lacks it, or no atlas
        // was named. When an atlas was named but did not resolve, assetOf has already warned, so
        // no second message follows.
        if (s)
            img.setSprite(s);
        else if (atlas)
            EngineLog::warning(std::string(type) + " sprite \"" + name + "\" is not in atlas " +
                               atlas->name() + "; none is set");
        else if (!bag.find("atlas"))
            EngineLog::warning(std::string(type) + " sprite \"" + name + "\" names no atlas; none is set");
    }
    if (bag.find("imageType")) {
        const int t =
            pick(type, "imageType", bag.getString("imageType"), {"Simple", "Sliced", "Tiled", "Filled"});
        // The cast relies on ImageType numbering its values from 0 in the order of the names
        // above; "Sliced" gives 1. On -1 the type is left alone.
        if (t >= 0) img.setType(static_cast<ImageType>(t));
    }
    // Here the fallback is a fixed true and not the image's current value, so an absent property
    // still overwrites what was there.
    img.setFillCenter(bag.getBool("fillCenter", true));
    if (bag.find("fillMethod")) {
        const int m = pick(type, "fillMethod", bag.getString("fillMethod"),
                           {"Horizontal", "Vertical", "Radial90", "Radial180", "Radial360"});
        // Works by position as with the image type: "Radial180" is the fourth name and gives 3, so
        // reordering FillMethod means reordering the names too.
        if (m >= 0) img.setFillMethod(static_cast<FillMethod>(m));
    }
    // Given values go on to the setters without a range check here; absent ones leave the image's
    // own values in place.
    if (bag.find("fillOrigin")) img.setFillOrigin(bag.getInt("fillOrigin"));
    if (bag.find("fillAmount")) img.setFillAmount(bag.getFloat("fillAmount"));
    img.setFillClockwise(bag.getBool("fillClockwise", true));
    img.setPreserveAspect(bag.getBool("preserveAspect", false));
    if (bag.find("alphaHitThreshold")) img.setAlphaHitTestMinimumThreshold(bag.getFloat("alphaHitThreshold"));
}

std::vector<ComponentTypes::KnownProperty> ComponentTypes::rawImageProperties(
    std::initializer_list<KnownProperty> own) {
    // Both entries are specific to the raw image; colour, material and the rest come from
    // graphicProperties.
    std::vector<KnownProperty> all =
        graphicProperties({{"texture", Type::AssetRef}, {"uvRect", Type::Vector}});
    all.insert(all.end(), own.begin(), own.end());
    return all;
}

void ComponentTypes::applyRawImageProperties(RawImage& img, const char* type, const PropertyBag& bag,
                                             const TemplateContext& ctx) {
    applyGraphic(type, img, bag, ctx);
    // An unresolved texture has been reported by assetOf, and the one already set is not cleared.
    if (Texture2D* t = assetOf<Texture2D>(type, "texture", "texture", bag, ctx)) img.setTexture(t);
    if (bag.find("uvRect")) {
        const std::vector<float> r = bag.getVector("uvRect");
        // Exactly four numbers are required, since they are passed by position to Rect; {0, 0,
        // 0.5, 1} becomes Rect(0, 0, 0.5, 1).
        if (r.size() == 4)
            img.setUvRect(Rect(r[0], r[1], r[2], r[3]));
        else
            EngineLog::warning(std::string(type) + " uvRect needs 4 components; (0, 0, 1, 1) is kept");
    }
}

std::vector<ComponentTypes::KnownProperty> ComponentTypes::textProperties(
    std::initializer_list<KnownProperty> own) {
    // "alignment" is listed as an integer, while the style and overflow modes are names. A
    // template that writes the alignment as a text is therefore refused by the kind check.
    std::vector<KnownProperty> all = graphicProperties({{"text", Type::String},
                                                        {"font", Type::AssetRef},
                                                        {"fontSize", Type::Int},
                                                        {"fontStyle", Type::String},
                                                        {"alignment", Type::Int},
                                                        {"lineSpacing", Type::Float},
                                                        {"richText", Type::Bool},
                                                        {"horizontalOverflow", Type::String},
                                                        {"verticalOverflow", Type::String}});
    all.insert(all.end(), own.begin(), own.end());
    return all;
}

void ComponentTypes::applyTextProperties(Text& t, const char* type, const PropertyBag& bag,
                                         const TemplateContext& ctx) {
    applyGraphic(type, t, bag, ctx);
    // Runs even when the property is absent, with whatever getString gives for a missing name, so
    // any text set earlier is replaced.
    t.setText(bag.getString("text"));
    // The font is changed only when the reference resolves to a Font.
    if (Font* f = assetOf<Font>(type, "font", "font", bag, ctx)) t.setFont(f);
    if (bag.find("fontSize")) t.setFontSize(bag.getInt("fontSize"));
    if (bag.find("fontStyle")) {
        const int s = pick(type, "fontStyle", bag.getString("fontStyle"),
                           {"Normal", "Bold", "Italic", "BoldAndItalic"});
        // "BoldAndItalic" is the last of the four names and gives 3; FontStyle must keep the same
        // order.
        if (s >= 0) t.setFontStyle(static_cast<FontStyle>(s));
    }
    // The number is handed on as it is; no name list stands between the template and the setter.
    if (bag.find("alignment")) t.setAlignment(bag.getInt("alignment"));
    if (bag.find("lineSpacing")) t.setLineSpacing(bag.getFloat("lineSpacing"));
    t.setSupportRichText(bag.getBool("richText", true));
    if (bag.find("horizontalOverflow")) {
        const int m =
            pick(type, "horizontalOverflow", bag.getString("horizontalOverflow"), {"Wrap", "Overflow"});
        // "Overflow" has position 1 in this list and in the vertical one, but the first names
        // differ and the casts go to different enums, so the lists cannot be shared.
        if (m >= 0) t.setHorizontalOverflow(static_cast<HorizontalWrapMode>(m));
    }
    if (bag.find("verticalOverflow")) {
        const int m =
            pick(type, "verticalOverflow", bag.getString("verticalOverflow"), {"Truncate", "Overflow"});
        if (m >= 0) t.setVerticalOverflow(static_cast<VerticalWrapMode>(m));
    }
}
