// Particle systems and the particle, trail and line renderers as templates carry them (property
// names and kinds in docs/formats.md). Particle module values are flat names "module.value".
// A varying value is a number (constant), two numbers (random between two constants) or a list
// of "time value" texts (a curve), whose multiplier is "name.multiplier".
#include <cmath>
#include <set>
#include <string>

#include "engine/ComponentTypes.h"
#include "engine/EngineLog.h"
#include "engine/LineRenderer.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/ParticleSystem.h"
#include "engine/ParticleSystemRenderer.h"
#include "engine/TemplateValues.h"
#include "engine/TrailRenderer.h"

namespace {

using Type = TemplatePropertyType;

// Names of the particle system's varying values.
const std::set<std::string, std::less<>>& curveNames() {
    // Decides which properties makeParticleSystem sends to readCurve instead of the ordinary
    // check. The set and the readCurve calls must agree: a name read but missing here would be
    // refused as unknown, and a name listed but not read would vanish without a warning. The set
    // is built once, on first use, and std::less<> allows lookups by string_view without making a
    // string.
    static const std::set<std::string, std::less<>> names = {"main.startDelay",
                                                             "main.startLifetime",
                                                             "main.startSpeed",
                                                             "main.startSize",
                                                             "main.startSizeX",
                                                             "main.startSizeY",
                                                             "main.startSizeZ",
                                                             "main.startRotation",
                                                             "main.startRotationX",
                                                             "main.startRotationY",
                                                             "main.startRotationZ",
                                                             "emission.rateOverTime",
                                                             "textureSheetAnimation.frameOverTime",
                                                             "rotationOverLifetime.x",
                                                             "rotationOverLifetime.y",
                                                             "rotationOverLifetime.z",
                                                             "sizeOverLifetime.size",
                                                             "sizeOverLifetime.x",
                                                             "sizeOverLifetime.y",
                                                             "sizeOverLifetime.z",
                                                             "forceOverLifetime.x",
                                                             "forceOverLifetime.y",
                                                             "forceOverLifetime.z"};
    return names;
}

// Reads a varying value when the bag has it; a bad one is warned about and the default kept.
void readCurve(const PropertyBag& curves, const std::string& name, ParticleCurve& out) {
    // The value and its multiplier are looked up separately, so a template may give either one
    // alone. The bag of varying values has not gone through checkedProperties, so their kinds are
    // checked here.
    const TemplateProperty* p = curves.find(name);
    if (p) {
        // The stored kind selects the form of the curve. The branches that warn leave out
        // untouched, which is how the default survives.
        switch (p->type) {
            case Type::Float:
            case Type::Int:
                // getFloat serves both kinds, so the whole number 5 and the number 5.0 give the
                // same constant.
                out = ParticleCurve(curves.getFloat(name));
                break;
            case Type::Vector:
                // {2} is the constant 2, and {1, 3} gives a random value between 1 and 3. An empty
                // list or one longer than two ends in the warning.
                if (p->v.size() == 1)
                    out = ParticleCurve(p->v[0]);
                else if (p->v.size() == 2)
                    out = ParticleCurve::twoConstants(p->v[0], p->v[1]);
                else
                    EngineLog::warning("ParticleSystem " + name +
                                       " needs 1 or 2 numbers; the default is kept");
                break;
            case Type::StringList: {
                std::vector<std::vector<float>> keys;
                // The two 2s ask for exactly two numbers in each text. If tuples returns false,
                // the curve is left as it was.
                if (TemplateValues::tuples("ParticleSystem", curves, name, 2, 2, keys)) {
                    std::vector<CurveKey> k;
                    // Time comes first, then value: the texts "0 1" and "1 0" give the keys {0, 1}
                    // and {1, 0}, a curve that falls from 1 to 0.
                    for (const auto& t : keys) k.push_back({t[0], t[1]});
                    out = ParticleCurve::curve(std::move(k));
                }
                break;
            }
            default:
                EngineLog::warning("ParticleSystem property \"" + name +
                                   "\" must be a number, two numbers or a list of keys; the default is kept");
        }
    }
    // Must come after the value has been read. The assignments above replace the whole
    // ParticleCurve, so a multiplier set earlier would be lost with the old one. If the template
    // gives a multiplier without a value, it is set on the default curve.
    const std::string m = name + ".multiplier";
    if (curves.find(m)) {
        const TemplateProperty* mp = curves.find(m);
        // Lists and texts are refused here, as this name was not covered by the ordinary kind
        // check.
        if (mp->type == Type::Float || mp->type == Type::Int)
            out.setMultiplier(curves.getFloat(m));
        else
            EngineLog::warning("ParticleSystem property \"" + m + "\" must be a number; the default is kept");
    }
}

// Turns a name into an enum value by its position in names, so the list must follow the
// enumerators from 0 upwards without gaps. Returns true only when out was written; an absent
// property and an unknown name both return false and leave the default, but just the unknown name
// is warned about.
template <class E>
bool readEnum(const char* type, const PropertyBag& bag, const char* name,
              std::initializer_list<const char*> names, E& out) {
    if (!bag.find(name)) return false;
    const std::string s = bag.getString(name);
    int i = 0;
    for (const char* n : names) {
        if (s == n) {
            // With the names {"Local", "World"}, the text "World" is found at i = 1 and becomes
            // the enumerator with value 1.
            out = static_cast<E>(i);
            return true;
        }
        ++i;
    }
    EngineLog::warning(std::string(type) + " " + name + " \"" + s + "\" is unknown; the default is kept");
    return false;
}

// Fetches the asset a property names and checks its kind. An absent property returns null without
// a warning, so the caller needs just one test before it sets anything.
template <class T>
T* assetOf(const char* type, const TemplateContext& ctx, const PropertyBag& bag, const char* name,
           const char* kind) {
    if (!bag.find(name)) return nullptr;
    Object* o = ctx.asset(bag, name);
    // The Object pointer is kept beside the cast one so that the warning can tell the two failures
    // apart: o is null when nothing was found, and set when the asset exists but is of another
    // kind.
    T* t = dynamic_cast<T*>(o);
    if (!t)
        EngineLog::warning(std::string(type) + " " + name + " \"" + bag.getString(name) +
                           (o ? std::string("\" is no ") + kind : std::string("\" is not found")) +
                           "; none is set");
    return t;
}

// Writes out only after the component count has been accepted, so callers can pass the component's
// field directly and ignore the result: on false the field still holds its default.
bool readColor(const char* type, const PropertyBag& bag, const char* name, Color& out) {
    if (!bag.find(name)) return false;
    const std::vector<float> c = bag.getVector(name);
    // Checked before any indexing, since the kind check accepts a vector of any length.
    if (c.size() != 3 && c.size() != 4) {
        EngineLog::warning(std::string(type) + " " + name + " needs 3 or 4 components; the default is kept");
        return false;
    }
    // A colour of three numbers is opaque: {1, 0.5, 0} becomes Color(1, 0.5, 0, 1).
    out = Color(c[0], c[1], c[2], c.size() == 4 ? c[3] : 1.0f);
    return true;
}

// Splits the properties into two bags, checks the ordinary ones against a table, then fills the
// modules one after another. A bad value costs a warning and its own default; the component is
// still built with the rest.
std::unique_ptr<Component> makeParticleSystem(const PropertyBag& raw, const TemplateContext&) {
    // Varying values take several kinds, so they are checked apart from the rest.
    PropertyBag curves, rest;
    // Every item lands in exactly one bag, so nothing is read or reported twice.
    for (const TemplateProperty& p : raw.items) {
        const std::string_view n = p.name;
        // ".multiplier" has 11 characters. Requiring more than 11 keeps the unsigned subtraction
        // from wrapping round and demands a name before the suffix. "main.startSize.multiplier"
        // has 25: the part from 14 on is the suffix, and the first 14 are "main.startSize", a
        // listed name, so it goes to curves. "main.duration.multiplier" goes to rest, because
        // "main.duration" is no varying value, and is then reported as unknown.
        const bool multiplier = n.size() > 11 && n.substr(n.size() - 11) == ".multiplier" &&
                                curveNames().count(n.substr(0, n.size() - 11)) > 0;
        (curveNames().count(n) > 0 || multiplier ? curves : rest).items.push_back(p);
    }
    // Only rest is checked, because the table allows one kind for each name, while a varying value
    // may be a number, a vector or a list of texts.
    const PropertyBag bag =
        ComponentTypes::checkedProperties("ParticleSystem", rest,
                                          {{"main.duration", Type::Float},
                                           {"main.loop", Type::Bool},
                                           {"main.startSize3D", Type::Bool},
                                           {"main.startRotation3D", Type::Bool},
                                           {"main.maxParticles", Type::Int},
                                           {"main.playOnAwake", Type::Bool},
                                           {"main.scalingMode", Type::String},
                                           {"main.simulationSpace", Type::String},
                                           {"main.simulationSpeed", Type::Float},
                                           {"emission.enabled", Type::Bool},
                                           {"emission.bursts", Type::StringList},
                                           {"shape.enabled", Type::Bool},
                                           {"shape.shapeType", Type::String},
                                           {"shape.randomDirectionAmount", Type::Float},
                                           {"shape.scale", Type::Vector},
                                           {"textureSheetAnimation.enabled", Type::Bool},
                                           {"textureSheetAnimation.numTilesX", Type::Int},
                                           {"textureSheetAnimation.numTilesY", Type::Int},
                                           {"textureSheetAnimation.timeMode", Type::String},
                                           {"textureSheetAnimation.cycleCount", Type::Int},
                                           {"rotationOverLifetime.enabled", Type::Bool},
                                           {"rotationOverLifetime.separateAxes", Type::Bool},
                                           {"sizeOverLifetime.enabled", Type::Bool},
                                           {"sizeOverLifetime.separateAxes", Type::Bool},
                                           {"forceOverLifetime.enabled", Type::Bool},
                                           {"forceOverLifetime.space", Type::String},
                                           {"colorOverLifetime.enabled", Type::Bool},
                                           {"colorOverLifetime.colorKeys", Type::StringList},
                                           {"colorOverLifetime.alphaKeys", Type::StringList},
                                           {"colorOverLifetime.mode", Type::String}});
    auto ps = std::make_unique<ParticleSystem>();
    const char* T = "ParticleSystem";

    // The modules are taken by reference, so the assignments below change the particle system
    // itself and no module has to be written back.
    ParticleMainModule& m = ps->main();
    // Duration, particle limit and simulation speed go through setters and are skipped when
    // absent. The plain fields take their own value as fallback, which has the same effect.
    if (bag.find("main.duration")) m.setDuration(bag.getFloat("main.duration"));
    m.loop = bag.getBool("main.loop", m.loop);
    m.startSize3D = bag.getBool("main.startSize3D", m.startSize3D);
    m.startRotation3D = bag.getBool("main.startRotation3D", m.startRotation3D);
    if (bag.find("main.maxParticles")) m.setMaxParticles(bag.getInt("main.maxParticles"));
    m.playOnAwake = bag.getBool("main.playOnAwake", m.playOnAwake);
    // The result is not needed: readEnum writes straight into the field, or leaves it with its
    // default.
    readEnum(T, bag, "main.scalingMode", {"Hierarchy", "Local", "Shape"}, m.scalingMode);
    readEnum(T, bag, "main.simulationSpace", {"Local", "World"}, m.simulationSpace);
    if (bag.find("main.simulationSpeed")) m.setSimulationSpeed(bag.getFloat("main.simulationSpeed"));
    // Varying values come from curves and not from bag, where the split never puts them. The names
    // must match those in curveNames letter for letter.
    readCurve(curves, "main.startDelay", m.startDelay);
    readCurve(curves, "main.startLifetime", m.startLifetime);
    readCurve(curves, "main.startSpeed", m.startSpeed);
    readCurve(curves, "main.startSize", m.startSize);
    readCurve(curves, "main.startSizeX", m.startSizeX);
    readCurve(curves, "main.startSizeY", m.startSizeY);
    readCurve(curves, "main.startSizeZ", m.startSizeZ);
    readCurve(curves, "main.startRotation", m.startRotation);
    readCurve(curves, "main.startRotationX", m.startRotationX);
    readCurve(curves, "main.startRotationY", m.startRotationY);
    readCurve(curves, "main.startRotationZ", m.startRotationZ);

    ParticleEmissionModule& e = ps->emission();
    e.enabled = bag.getBool("emission.enabled", e.enabled);
    readCurve(curves, "emission.rateOverTime", e.rateOverTime);
    std::vector<std::vector<float>> bursts;
    // Each text holds two to four numbers: time, count, cycle count and repeat interval. "0 30 2
    // 0.5" means 30 particles at time 0, in 2 cycles that are 0.5 apart.
    if (TemplateValues::tuples(T, bag, "emission.bursts", 2, 4, bursts)) {
        // Cleared only once the list has been read successfully, so a malformed list keeps the
        // bursts the module came with. A good list replaces them and does not add to them.
        e.bursts.clear();
        for (const auto& b : bursts) {
            // A fresh burst for each text, so a number left out falls back to the default of
            // ParticleBurst and not to the text before it.
            ParticleBurst burst;
            burst.time = b[0];
            burst.count = b[1];
            if (b.size() > 2) {
                // The range is tested before the cast, because converting a float that does not
                // fit into an int is undefined behaviour; 1e9 still fits in 32 bits. The
                // comparison with floor refuses fractions: 3 passes, 2.5 is reported. NaN fails
                // the comparisons and is reported too, while 0 is allowed.
                if (b[2] >= 0.0f && b[2] < 1e9f && b[2] == std::floor(b[2]))
                    burst.cycleCount = static_cast<int>(b[2]);
                else
                    EngineLog::warning("ParticleSystem emission.bursts cycle count " + std::to_string(b[2]) +
                                       " is not a whole number >= 0; 1 is kept");
            }
            // Read only from a text with four numbers, so an interval cannot be given without a
            // cycle count before it.
            if (b.size() > 3) burst.repeatInterval = b[3];
            e.bursts.push_back(burst);
        }
    }

    ParticleShapeModule& s = ps->shape();
    s.enabled = bag.getBool("shape.enabled", s.enabled);
    // The names stand in the order of the shape enumerators: "Box" is the fourth and gives 3. A
    // new shape has to take the same place in both.
    readEnum(T, bag, "shape.shapeType",
             {"Sphere", "Hemisphere", "Cone", "Box", "Circle", "Edge", "Rectangle"}, s.shapeType);
    s.randomDirectionAmount = bag.getFloat("shape.randomDirectionAmount", s.randomDirectionAmount);
    // The current scale is passed as the value to fall back on, so the assignment changes nothing
    // when the template gives no scale.
    s.scale = TemplateValues::vector3(T, bag, "shape.scale", s.scale);

    ParticleTextureSheetModule& ts = ps->textureSheetAnimation();
    ts.enabled = bag.getBool("textureSheetAnimation.enabled", ts.enabled);
    // The tile counts and the cycle count are plain fields here, with no setter between the
    // template and the module.
    ts.numTilesX = bag.getInt("textureSheetAnimation.numTilesX", ts.numTilesX);
    ts.numTilesY = bag.getInt("textureSheetAnimation.numTilesY", ts.numTilesY);
    readEnum(T, bag, "textureSheetAnimation.timeMode", {"Lifetime", "Speed", "FPS"}, ts.timeMode);
    ts.cycleCount = bag.getInt("textureSheetAnimation.cycleCount", ts.cycleCount);
    readCurve(curves, "textureSheetAnimation.frameOverTime", ts.frameOverTime);

    ParticleRotationModule& r = ps->rotationOverLifetime();
    r.enabled = bag.getBool("rotationOverLifetime.enabled", r.enabled);
    // The flag is stored beside the curves and does not decide which of them are read: the three
    // axes are taken from the template even when it is false.
    r.separateAxes = bag.getBool("rotationOverLifetime.separateAxes", r.separateAxes);
    readCurve(curves, "rotationOverLifetime.x", r.x);
    readCurve(curves, "rotationOverLifetime.y", r.y);
    readCurve(curves, "rotationOverLifetime.z", r.z);

    ParticleSizeModule& z = ps->sizeOverLifetime();
    z.enabled = bag.getBool("sizeOverLifetime.enabled", z.enabled);
    // As with rotation, the flag does not filter the input. Both the joint "size" curve and the
    // curves of the three axes are read, and a template may carry them together.
    z.separateAxes = bag.getBool("sizeOverLifetime.separateAxes", z.separateAxes);
    readCurve(curves, "sizeOverLifetime.size", z.size);
    readCurve(curves, "sizeOverLifetime.x", z.x);
    readCurve(curves, "sizeOverLifetime.y", z.y);
    readCurve(curves, "sizeOverLifetime.z", z.z);

    ParticleForceModule& f = ps->forceOverLifetime();
    f.enabled = bag.getBool("forceOverLifetime.enabled", f.enabled);
    // Uses the same two names as main.simulationSpace, but E is deduced from f.space, so the index
    // is cast to the type of that field.
    readEnum(T, bag, "forceOverLifetime.space", {"Local", "World"}, f.space);
    readCurve(curves, "forceOverLifetime.x", f.x);
    readCurve(curves, "forceOverLifetime.y", f.y);
    readCurve(curves, "forceOverLifetime.z", f.z);

    ParticleColorModule& c = ps->colorOverLifetime();
    c.enabled = bag.getBool("colorOverLifetime.enabled", c.enabled);
    // The gradient offers its mode through mode and setMode and not as a field, so readEnum works
    // on a local copy. Its result tells whether there is something to write back.
    GradientMode mode = c.color.mode();
    if (readEnum(T, bag, "colorOverLifetime.mode", {"Blend", "Fixed"}, mode)) c.color.setMode(mode);
    std::vector<std::vector<float>> colorKeys, alphaKeys;
    // A colour key needs exactly four numbers, time, red, green and blue; an alpha key needs two,
    // time and alpha.
    const bool haveColors = TemplateValues::tuples(T, bag, "colorOverLifetime.colorKeys", 4, 4, colorKeys);
    // Read into its own variable and not inside the condition below: with || the second call would
    // be skipped whenever colour keys are present, and the alpha keys would be lost.
    const bool haveAlphas = TemplateValues::tuples(T, bag, "colorOverLifetime.alphaKeys", 2, 2, alphaKeys);
    if (haveColors || haveAlphas) {
        // setKeys takes both lists together, so the present keys are copied first. A template that
        // gives just alpha keys thereby keeps the default colours, and the other way round.
        std::vector<GradientColorKey> ck = c.color.colorKeys();
        std::vector<GradientAlphaKey> ak = c.color.alphaKeys();
        if (haveColors) {
            ck.clear();
            // The text puts the time first, the key puts it last: "0.5 1 0 0" becomes {Color(1, 0,
            // 0), 0.5}, red at time 0.5.
            for (const auto& k : colorKeys) ck.push_back({Color(k[1], k[2], k[3]), k[0]});
        }
        if (haveAlphas) {
            ak.clear();
            // The order is swapped here as well: "1 0" becomes {0, 1}, an alpha of 0 at time 1.
            // Without the swap it would be full alpha at time 0.
            for (const auto& k : alphaKeys) ak.push_back({k[1], k[0]});
        }
        c.color.setKeys(std::move(ck), std::move(ak));
    }

    return ps;
}

// rendererProperties joins the entries given here to those shared by renderers, and
// applyRendererProperties reads the shared part, so this function handles only what belongs to
// particles.
std::unique_ptr<Component> makeParticleRenderer(const PropertyBag& raw, const TemplateContext& ctx) {
    const char* T = "ParticleSystemRenderer";
    const PropertyBag bag = ComponentTypes::checkedProperties(
        T, raw,
        ComponentTypes::rendererProperties({{"renderMode", Type::String},
                                            {"alignment", Type::String},
                                            {"lengthScale", Type::Float},
                                            {"velocityScale", Type::Float},
                                            {"pivot", Type::Vector},
                                            {"flip", Type::Vector},
                                            {"maxParticleSize", Type::Float},
                                            {"minParticleSize", Type::Float},
                                            {"mesh", Type::AssetRef}}));
    auto r = std::make_unique<ParticleSystemRenderer>();
    ComponentTypes::applyRendererProperties(*r, T, bag, ctx);
    // The index becomes the enumerator, as elsewhere: "Mesh" is the fifth name and gives 4. This
    // mode and the "mesh" asset below are read independently, so neither one implies the other.
    readEnum(T, bag, "renderMode",
             {"Billboard", "Stretch", "HorizontalBillboard", "VerticalBillboard", "Mesh"}, r->renderMode);
    readEnum(T, bag, "alignment", {"View", "World", "Local", "Facing", "Velocity"}, r->alignment);
    r->lengthScale = bag.getFloat("lengthScale", r->lengthScale);
    r->velocityScale = bag.getFloat("velocityScale", r->velocityScale);
    // Pivot and flip start from the renderer's own vectors, which serve as fallback when the
    // property is absent.
    r->pivot = TemplateValues::vector3(T, bag, "pivot", r->pivot);
    r->flip = TemplateValues::vector3(T, bag, "flip", r->flip);
    r->maxParticleSize = bag.getFloat("maxParticleSize", r->maxParticleSize);
    r->minParticleSize = bag.getFloat("minParticleSize", r->minParticleSize);
    // setMesh is called only for a resolved mesh; a failed reference has been reported by assetOf
    // and leaves the renderer as it was.
    if (Mesh* m = assetOf<Mesh>(T, ctx, bag, "mesh", "mesh")) r->setMesh(m);
    return r;
}

std::unique_ptr<Component> makeTrail(const PropertyBag& raw, const TemplateContext& ctx) {
    const char* T = "TrailRenderer";
    // The shared renderer entries are part of the checked table, so the one bag serves both
    // applyRendererProperties and the reads below.
    const PropertyBag bag = ComponentTypes::checkedProperties(
        T, raw,
        ComponentTypes::rendererProperties({{"time", Type::Float},
                                            {"emitting", Type::Bool},
                                            {"minVertexDistance", Type::Float},
                                            {"startWidth", Type::Float},
                                            {"endWidth", Type::Float},
                                            {"widthMultiplier", Type::Float},
                                            {"startColor", Type::Vector},
                                            {"endColor", Type::Vector},
                                            {"autodestruct", Type::Bool}}));
    auto t = std::make_unique<TrailRenderer>();
    ComponentTypes::applyRendererProperties(*t, T, bag, ctx);
    // Guarded because getFloat is called without a fallback; the fields below pass their present
    // value instead and need no test.
    if (bag.find("time")) t->setTime(bag.getFloat("time"));
    t->setEmitting(bag.getBool("emitting", t->emitting()));
    t->minVertexDistance = bag.getFloat("minVertexDistance", t->minVertexDistance);
    t->startWidth = bag.getFloat("startWidth", t->startWidth);
    t->endWidth = bag.getFloat("endWidth", t->endWidth);
    t->widthMultiplier = bag.getFloat("widthMultiplier", t->widthMultiplier);
    // The result is ignored because a refused colour leaves the field at its default. Start and
    // end are read apart, so one bad colour does not affect the other.
    readColor(T, bag, "startColor", t->startColor);
    readColor(T, bag, "endColor", t->endColor);
    t->autodestruct = bag.getBool("autodestruct", t->autodestruct);
    return t;
}

// Built like the trail, with a list of points from the template in place of the settings for time
// and emission.
std::unique_ptr<Component> makeLine(const PropertyBag& raw, const TemplateContext& ctx) {
    const char* T = "LineRenderer";
    const PropertyBag bag = ComponentTypes::checkedProperties(
        T, raw,
        ComponentTypes::rendererProperties({{"positions", Type::StringList},
                                            {"useWorldSpace", Type::Bool},
                                            {"loop", Type::Bool},
                                            {"startWidth", Type::Float},
                                            {"endWidth", Type::Float},
                                            {"widthMultiplier", Type::Float},
                                            {"startColor", Type::Vector},
                                            {"endColor", Type::Vector}}));
    auto l = std::make_unique<LineRenderer>();
    ComponentTypes::applyRendererProperties(*l, T, bag, ctx);
    std::vector<Vector3> points;
    // The points are gathered in a local vector and handed over only if points3 returns true, so a
    // failed read does not replace the positions the line already has.
    if (TemplateValues::points3(T, bag, "positions", points)) l->setPositions(std::move(points));
    l->useWorldSpace = bag.getBool("useWorldSpace", l->useWorldSpace);
    l->loop = bag.getBool("loop", l->loop);
    l->startWidth = bag.getFloat("startWidth", l->startWidth);
    l->endWidth = bag.getFloat("endWidth", l->endWidth);
    l->widthMultiplier = bag.getFloat("widthMultiplier", l->widthMultiplier);
    readColor(T, bag, "startColor", l->startColor);
    readColor(T, bag, "endColor", l->endColor);
    return l;
}

}  // namespace

std::vector<std::pair<std::string, ComponentTypes::Factory>> ComponentTypes::particleTypes() {
    // The registered names come from kTypeName, whereas the warnings use the literals in the
    // factories; a rename has to touch both. The four factories share one signature, which lets
    // them be stored as Factory values.
    return {{std::string(ParticleSystem::kTypeName), makeParticleSystem},
            {std::string(ParticleSystemRenderer::kTypeName), makeParticleRenderer},
            {std::string(TrailRenderer::kTypeName), makeTrail},
            {std::string(LineRenderer::kTypeName), makeLine}};
}
