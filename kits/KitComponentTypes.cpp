// Each factory checks its properties as the engine's own types do: an unknown name or a value of
// the wrong kind is reported and the default kept, so a typo in a recipe shows.
#include "kits/KitComponentTypes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/ComponentTypes.h"
#include "engine/EngineLog.h"
#include "engine/Material.h"
#include "engine/SceneObject.h"
#include "engine/TemplateReaders.h"
#include "engine/TextAsset.h"
#include "kits/gpuskin/GpuSkinningPlayer.h"
#include "kits/secondary/SecondaryMotion.h"
#include "kits/skeleton/SkeletonComponents.h"
#include "kits/uitween/Tweeners.h"

namespace {

using TemplateReaders::numbers;

using Type = TemplatePropertyType;

using Known = ComponentTypes::KnownProperty;

// Filters a raw property bag against the properties a type knows. The factories below read only
// the returned bag, so their getters don't have to deal with misspelt names or values of the wrong
// kind.
PropertyBag checked(const char* type, const PropertyBag& bag, std::initializer_list<Known> known) {
    return ComponentTypes::checkedProperties(type, bag, known);
}

// Needs at least three elements, as nothing is checked here; callers convert only after numbers()
// has accepted a count of 3.
Vector3 vec3(const std::vector<float>& v) {
    return {v[0], v[1], v[2]};
}

// "t v in out; t v in out; ..." (the template form's vectors hold at most four numbers, so a curve
// is a text). Answers false for anything else.
bool parseCurve(const std::string& text, std::vector<Keyframe>& keys) {
    // Keys are added as the text is read, so a false answer can leave earlier keys in the list.
    // The caller must use it only after true.
    keys.clear();
    size_t pos = 0;
    // The bound includes the end of the text, so an empty last part is still examined and refused:
    // "0 0 0 1;" gives one good part and then one with no numbers, which makes the whole curve
    // fail.
    while (pos <= text.size()) {
        size_t end = text.find(';', pos);
        if (end == std::string::npos) end = text.size();
        std::string_view part(text.data() + pos, end - pos);
        float n[4];
        int count = 0;
        const char* p = part.data();
        const char* stop = part.data() + part.size();
        while (p < stop) {
            while (p < stop && *p == ' ') ++p;
            if (p == stop) break;
            // A fifth number is refused here, before it could be written past the end of n.
            if (count == 4) return false;
            // from_chars skips no leading spaces, hence the loop above, and ignores the locale, so
            // the decimal point is the same on every machine. It also accepts "inf" and "nan",
            // which the finite check then refuses.
            auto [next, ec] = std::from_chars(p, stop, n[count]);
            if (ec != std::errc() || !std::isfinite(n[count])) return false;
            ++count;
            p = next;
        }
        if (count != 4) return false;
        keys.push_back({n[0], n[1], n[2], n[3]});
        // Steps over the ';'. For the last part end is the text's size, so pos becomes size + 1
        // and the loop stops.
        pos = end + 1;
    }
    return !keys.empty();
}

// One list serves all five tweener types, so "worldSpace" passes the check for each of them
// although only PositionTweener reads it. The vector lengths differ by type (1, 3 or 4 numbers)
// and are checked later by numbers().
constexpr std::initializer_list<Known> kTweenerCommon = {
    {"enabled", Type::Bool},
    {"delay", Type::Float},
    {"duration", Type::Float},
    {"style", Type::Int},
    {"ease", Type::Int},
    {"curve", Type::String},
    {"ignoreTimeScale", Type::Bool},
    {"from", Type::Vector},
    {"to", Type::Vector},
    {"worldSpace", Type::Bool},
};

// The settings every tweener shares.
void applyTweener(const char* type, const PropertyBag& bag, Tweener& t) {
    // The enabled state is touched only when the template names it; otherwise the component keeps
    // the state it was built with.
    if (bag.find("enabled")) t.setEnabled(bag.getBool("enabled", true));
    // Passing the tweener's current value as the fallback leaves its own default in place when the
    // property is absent.
    t.setDelay(bag.getFloat("delay", t.delay()));
    t.setDuration(bag.getFloat("duration", t.duration()));
    // Read as a plain number first, because the range has to be tested before the cast: a value
    // outside the enum's list would otherwise reach setStyle.
    const int style = bag.getInt("style", static_cast<int>(t.style()));
    if (style >= 0 && style <= static_cast<int>(TweenStyle::PingPong))
        t.setStyle(static_cast<TweenStyle>(style));
    else
        EngineLog::warning(std::string(type) + " style " + std::to_string(style) +
                           " is unknown; Once is kept");
    if (bag.find("ease")) t.setEase(Eases::fromCode(bag.getInt("ease", 1)));
    // Unlike delay and duration, an absent value here sets false instead of keeping what the
    // tweener had.
    t.setIgnoreTimeScale(bag.getBool("ignoreTimeScale", false));
    if (bag.find("curve")) {
        std::vector<Keyframe> keys;
        // Keys parsed before a fault are dropped with the local list, so a curve is set whole or
        // not at all.
        if (parseCurve(bag.getString("curve"), keys))
            t.setCurve(AnimationCurve(keys));
        else
            EngineLog::warning(
                std::string(type) +
                " curve needs keys of four numbers (time value in out) split by ';'; no curve is set");
    }
}

template <class T>
void addVectorTweener(const char* type) {
    // The lambda keeps the type pointer itself, not a copy of the text, so the name must outlive
    // the registration; Register passes string literals.
    ComponentTypes::add(type,
                        [type](const PropertyBag& raw, const TemplateContext&) -> std::unique_ptr<Component> {
                            PropertyBag bag = checked(type, raw, kTweenerCommon);
                            auto t = std::make_unique<T>();
                            applyTweener(type, bag, *t);
                            std::vector<float> v;
                            // An endpoint is written only when numbers() accepts three values, so
                            // "from" and "to" can be given independently and a missing one keeps
                            // the tweener's default.
                            if (numbers(type, bag, "from", 3, v)) t->from = vec3(v);
                            if (numbers(type, bag, "to", 3, v)) t->to = vec3(v);
                            // A compile-time test, so the other tweener types need no worldSpace
                            // member for this template to compile.
                            if constexpr (std::is_same_v<T, PositionTweener>)
                                t->worldSpace = bag.getBool("worldSpace", false);
                            return t;
                        });
}

std::shared_ptr<const SkeletonData> skeletonDataOf(const char* type, const PropertyBag& bag,
                                                   const TemplateContext& ctx) {
    // An absent property is legitimate and gives null without a message; only a reference that was
    // given but can't be used is reported.
    if (!bag.find("skeletonData")) return nullptr;
    const std::string name = bag.getString("skeletonData");
    // The cast gives null both for an asset that was not found and for one of another type, so one
    // message covers both cases.
    auto* text = dynamic_cast<TextAsset*>(ctx.asset(bag, "skeletonData"));
    if (!text) {
        EngineLog::error(std::string(type) + ": skeleton data \"" + name +
                         "\" is no text asset of the bundles");
        return nullptr;
    }
    return SkeletonData::parse(text->text(), name);
}

std::unique_ptr<Component> makeUISkeleton(const PropertyBag& raw, const TemplateContext& ctx) {
    // The colour is listed as a vector and the two references as assets; each name read below has
    // to appear in this list too, or the check would treat it as unknown.
    PropertyBag bag = checked("UISkeleton", raw,
                              {{"enabled", Type::Bool},
                               {"skeletonData", Type::AssetRef},
                               {"startingAnimation", Type::String},
                               {"startingLoop", Type::Bool},
                               {"skin", Type::String},
                               {"timeScale", Type::Float},
                               {"material", Type::AssetRef},
                               {"color", Type::Vector},
                               {"raycastTarget", Type::Bool}});
    auto s = std::make_unique<UISkeleton>();
    if (bag.find("enabled")) s->setEnabled(bag.getBool("enabled", true));
    // The result may be null, when no data was named or the asset was unsuitable; the component is
    // still built and returned.
    s->setSkeletonData(skeletonDataOf("UISkeleton", bag, ctx));
    s->setStartingAnimation(bag.getString("startingAnimation"));
    s->setStartingLoop(bag.getBool("startingLoop", true));
    s->setInitialSkin(bag.getString("skin"));
    s->setTimeScale(bag.getFloat("timeScale", 1.0f));
    // The presence test keeps a template without a material silent, while a wrong reference is
    // logged and leaves the component's material unset by this factory.
    if (bag.find("material")) {
        auto* m = dynamic_cast<Material*>(ctx.asset(bag, "material"));
        if (m)
            s->setMaterial(m);
        else
            EngineLog::error("UISkeleton: material \"" + bag.getString("material") +
                             "\" is no material of the bundles");
    }
    std::vector<float> c;
    // Takes exactly four numbers, in the order of Color's arguments; otherwise the component's own
    // colour stays.
    if (numbers("UISkeleton", bag, "color", 4, c)) s->setColor(Color(c[0], c[1], c[2], c[3]));
    s->setRaycastTarget(bag.getBool("raycastTarget", true));
    return s;
}

std::unique_ptr<Component> makeWorldSkeleton(const PropertyBag& raw, const TemplateContext& ctx) {
    // The animation and loop properties have other names here than in UISkeleton ("animationName"
    // and "loop"), so a recipe can't be moved between the two types unchanged.
    PropertyBag bag = checked("WorldSkeleton", raw,
                              {{"enabled", Type::Bool},
                               {"skeletonData", Type::AssetRef},
                               {"animationName", Type::String},
                               {"loop", Type::Bool},
                               {"skin", Type::String},
                               {"timeScale", Type::Float}});
    auto s = std::make_unique<WorldSkeleton>();
    if (bag.find("enabled")) s->setEnabled(bag.getBool("enabled", true));
    s->setSkeletonData(skeletonDataOf("WorldSkeleton", bag, ctx));
    s->setLoop(bag.getBool("loop", true));
    s->setAnimationName(bag.getString("animationName"));
    s->setInitialSkin(bag.getString("skin"));
    s->setTimeScale(bag.getFloat("timeScale", 1.0f));
    return s;
}

std::unique_ptr<Component> makeSecondaryMotion(const PropertyBag& raw, const TemplateContext& ctx) {
    PropertyBag bag = checked("SecondaryMotion", raw,
                              {{"enabled", Type::Bool},
                               {"root", Type::ObjectRef},
                               {"damping", Type::Float},
                               {"elasticity", Type::Float},
                               {"stiffness", Type::Float},
                               {"inertia", Type::Float}});
    auto m = std::make_unique<SecondaryMotion>();
    if (bag.find("enabled")) m->setEnabled(bag.getBool("enabled", true));
    // The root is given as a scene object but stored as its transform. A reference that resolves
    // to nothing leaves the root as the component had it.
    if (SceneObject* r = ctx.objectRef(bag, "root")) m->setRoot(r->transform());
    // The four motion settings fall back on the component's own values, so its class stays the one
    // place where those defaults are defined.
    m->setDamping(bag.getFloat("damping", m->damping()));
    m->setElasticity(bag.getFloat("elasticity", m->elasticity()));
    m->setStiffness(bag.getFloat("stiffness", m->stiffness()));
    m->setInertia(bag.getFloat("inertia", m->inertia()));
    return m;
}

// One baked clip of a "clips" text: "name length frameRate [wrap]" with wrap one of default, once,
// loop, pingpong, clampforever. False for anything else.
bool parseGpuClip(std::string_view text, GpuSkinningClip& clip) {
    // Splits on spaces, and runs of them count as one: "run  1.5 30 loop" gives four words, so
    // name run, length 1.5, frame rate 30 and WrapMode::Loop. A clip name therefore can't contain
    // a space.
    std::vector<std::string_view> words;
    size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && text[pos] == ' ') ++pos;
        if (pos == text.size()) break;
        // find gives npos for the last word, which min turns into the end of the text.
        const size_t end = std::min(text.find(' ', pos), text.size());
        words.push_back(text.substr(pos, end - pos));
        pos = end;
    }
    if (words.size() != 3 && words.size() != 4) return false;
    auto number = [](std::string_view w, float& out) {
        auto [next, ec] = std::from_chars(w.data(), w.data() + w.size(), out);
        // The whole word must be used up: "30" passes, while "30fps" stops after two characters
        // and is refused.
        return ec == std::errc() && next == w.data() + w.size();
    };
    // The clip is filled as the words are read, so after a false answer it may be half set and
    // must be discarded.
    clip.name = std::string(words[0]);
    if (!number(words[1], clip.length) || !number(words[2], clip.frameRate)) return false;
    clip.wrapMode = WrapMode::Default;
    if (words.size() == 4) {
        static constexpr std::pair<std::string_view, WrapMode> kModes[] = {
            {"default", WrapMode::Default},
            {"once", WrapMode::Once},
            {"loop", WrapMode::Loop},
            {"pingpong", WrapMode::PingPong},
            {"clampforever", WrapMode::ClampForever}};
        // Mode names match exactly, including case; an unlisted word refuses the clip instead of
        // falling back to the default mode.
        bool known = false;
        for (const auto& [name, mode] : kModes)
            if (words[3] == name) {
                clip.wrapMode = mode;
                known = true;
            }
        if (!known) return false;
    }
    return true;
}

// The player with the baked clip table its template lists; the template's copies share the table.
std::unique_ptr<Component> makeGpuSkinningPlayer(const PropertyBag& raw, const TemplateContext&) {
    PropertyBag bag = checked("GpuSkinningPlayer", raw, {{"enabled", Type::Bool}, {"clips", Type::String}});
    auto p = std::make_unique<GpuSkinningPlayer>();
    if (bag.find("enabled")) p->setEnabled(bag.getBool("enabled", true));
    // Without the property the player gets no table at all, whereas a "clips" text with no usable
    // entry still gives it an empty one.
    if (!bag.find("clips")) return p;
    auto table = std::make_shared<GpuSkinningAnimation>("GpuSkinningPlayer");
    const std::string text = bag.getString("clips");
    size_t pos = 0;
    while (pos <= text.size()) {
        const size_t end = std::min(text.find(';', pos), text.size());
        std::string_view part(text.data() + pos, end - pos);
        // Advanced before the checks below, because both of them continue the loop; moved to the
        // end, a skipped entry would be read again for ever.
        pos = end + 1;
        const size_t first = part.find_first_not_of(' ');
        // Blank entries are passed over without a warning, so a trailing ';' is allowed here,
        // unlike in a curve text.
        if (first == std::string_view::npos) continue;
        // Trims both ends: for " run 1 30 " first is 1 and the last non-space is at 8, so 8
        // characters remain. The warning below then quotes the entry without padding.
        part = part.substr(first, part.find_last_not_of(' ') - first + 1);
        GpuSkinningClip clip;
        // One bad entry costs only itself; the clips before and after it still go into the table.
        if (!parseGpuClip(part, clip)) {
            EngineLog::warning("GpuSkinningPlayer clip \"" + std::string(part) +
                               "\" must be \"name length frameRate [wrap]\"; it is left out");
            continue;
        }
        table->addClip(std::move(clip));  // refuses bad values with its own error
    }
    // Handed over only once filled, since the table is shared from here on and a later change
    // would show in each player that holds it.
    p->setOwnedAnimation(std::move(table));
    return p;
}

}  // namespace

// Ties each type name to its factory; components are built only when a factory is later called
// with a property bag. The three tweeners whose endpoints are three-number vectors share one
// template, while alpha and colour endpoints need their own lambdas.
void KitComponentTypes::Register() {
    addVectorTweener<PositionTweener>("PositionTweener");
    addVectorTweener<ScaleTweener>("ScaleTweener");
    addVectorTweener<RotationTweener>("RotationTweener");
    ComponentTypes::add("AlphaTweener",
                        [](const PropertyBag& raw, const TemplateContext&) -> std::unique_ptr<Component> {
                            PropertyBag bag = checked("AlphaTweener", raw, kTweenerCommon);
                            auto t = std::make_unique<AlphaTweener>();
                            applyTweener("AlphaTweener", bag, *t);
                            std::vector<float> v;
                            // The endpoint is a single number but is still read as a vector of
                            // length 1, because the shared list declares "from" and "to" as
                            // vectors.
                            if (numbers("AlphaTweener", bag, "from", 1, v)) t->from = v[0];
                            if (numbers("AlphaTweener", bag, "to", 1, v)) t->to = v[0];
                            return t;
                        });
    ComponentTypes::add("ColorTweener",
                        [](const PropertyBag& raw, const TemplateContext&) -> std::unique_ptr<Component> {
                            PropertyBag bag = checked("ColorTweener", raw, kTweenerCommon);
                            auto t = std::make_unique<ColorTweener>();
                            applyTweener("ColorTweener", bag, *t);
                            std::vector<float> v;
                            // Four numbers are required, so a colour given without its fourth
                            // component is not applied.
                            if (numbers("ColorTweener", bag, "from", 4, v))
                                t->from = Color(v[0], v[1], v[2], v[3]);
                            if (numbers("ColorTweener", bag, "to", 4, v))
                                t->to = Color(v[0], v[1], v[2], v[3]);
                            return t;
                        });
    ComponentTypes::add("SecondaryMotion", makeSecondaryMotion);
    ComponentTypes::add("UISkeleton", makeUISkeleton);
    ComponentTypes::add("WorldSkeleton", makeWorldSkeleton);
    ComponentTypes::add("GpuSkinningPlayer", makeGpuSkinningPlayer);
}

// Builds the list for a tweener type defined elsewhere: the seven settings that applyTweener
// reads, followed by the type's own properties.
std::vector<ComponentTypes::KnownProperty> KitComponentTypes::tweenerProperties(
    std::initializer_list<ComponentTypes::KnownProperty> own) {
    std::vector<ComponentTypes::KnownProperty> all;
    for (const Known& k : kTweenerCommon) {
        const std::string_view name = k.name;
        // These three belong to the concrete type, so a caller that has them must list them in
        // own, with whatever kind suits it. The string_view makes this a comparison of text, not
        // of pointers.
        if (name != "from" && name != "to" && name != "worldSpace") all.push_back(k);
    }
    all.insert(all.end(), own.begin(), own.end());
    return all;
}

// Applies the shared settings only and doesn't filter the bag, so the caller should first check it
// against the list from tweenerProperties. Endpoints remain for the caller to read.
void KitComponentTypes::applyTweenerProperties(Tweener& t, const char* type, const PropertyBag& bag) {
    applyTweener(type, bag, t);
}
