// Colliders, bodies, navigation and audio components as templates carry them (property names
// and kinds in docs/formats.md). Unknown names and wrong kinds are reported and the default kept.
#include <string>

#include "engine/AudioSource.h"
#include "engine/CharacterController.h"
#include "engine/Collider.h"
#include "engine/ComponentTypes.h"
#include "engine/EngineLog.h"
#include "engine/Mesh.h"
#include "engine/MeshCollider.h"
#include "engine/NavigationAgent.h"
#include "engine/PolygonCollider2D.h"
#include "engine/Rigidbody.h"
#include "engine/TemplateReaders.h"
#include "engine/TemplateValues.h"
#include "engine/VideoPlayer.h"

namespace {

using TemplateReaders::applyEnabled;

using Type = TemplatePropertyType;
using TemplateValues::vector3;

// Builds the component in three steps shared by the builders here: check the raw bag against a
// list of names and kinds, create the object with its constructor defaults, then lay the bag's
// values over them. The signature has to match the Factory type stored in physicsTypes(); the
// context stays unnamed because a box refers to no asset or other object.
std::unique_ptr<Component> makeBox(const PropertyBag& raw, const TemplateContext&) {
    // From here on only the checked bag is read, never raw. A property added below therefore also
    // needs an entry in this list, with the kind its getter expects, or it is treated as an
    // unknown name.
    const PropertyBag bag = ComponentTypes::checkedProperties(
        "BoxCollider", raw, {{"enabled", Type::Bool}, {"center", Type::Vector}, {"size", Type::Vector}});
    auto c = std::make_unique<BoxCollider>();
    applyEnabled(*c, bag);
    // The collider's own current value is handed over as the fallback, so the default lives in the
    // class alone and isn't repeated here. The type name is passed along for messages about a
    // malformed vector.
    c->setCenter(vector3("BoxCollider", bag, "center", c->center()));
    c->setSize(vector3("BoxCollider", bag, "size", c->size()));
    return c;
}

// Works like makeBox, with a single radius in place of the size vector. The number goes to
// setRadius as read; no range check is made here.
std::unique_ptr<Component> makeSphere(const PropertyBag& raw, const TemplateContext&) {
    const PropertyBag bag = ComponentTypes::checkedProperties(
        "SphereCollider", raw, {{"enabled", Type::Bool}, {"center", Type::Vector}, {"radius", Type::Float}});
    auto c = std::make_unique<SphereCollider>();
    applyEnabled(*c, bag);
    c->setCenter(vector3("SphereCollider", bag, "center", c->center()));
    c->setRadius(bag.getFloat("radius", c->radius()));
    return c;
}

// Reads the sizes as makeSphere does and adds an axis, which is stored as a number and needs its
// own range check before it can become an enum value.
std::unique_ptr<Component> makeCapsule(const PropertyBag& raw, const TemplateContext&) {
    const PropertyBag bag = ComponentTypes::checkedProperties("CapsuleCollider", raw,
                                                              {{"enabled", Type::Bool},
                                                               {"center", Type::Vector},
                                                               {"radius", Type::Float},
                                                               {"height", Type::Float},
                                                               {"direction", Type::Int}});
    auto c = std::make_unique<CapsuleCollider>();
    applyEnabled(*c, bag);
    c->setCenter(vector3("CapsuleCollider", bag, "center", c->center()));
    c->setRadius(bag.getFloat("radius", c->radius()));
    c->setHeight(bag.getFloat("height", c->height()));
    // Looked up first so that a template without a direction leaves the constructor's axis
    // untouched and logs nothing.
    if (bag.find("direction")) {
        const int32_t d = bag.getInt("direction");
        // The check has to come before the cast, because static_cast would turn a number such as 3
        // into a CapsuleDirection that matches none of the three axes. With 2 the setter runs;
        // with 3 or -1 only the warning is logged. The message names the default axis, so it must
        // be changed together with the class default.
        if (d < 0 || d > 2)
            EngineLog::warning("CapsuleCollider direction " + std::to_string(d) +
                               " is not 0, 1 or 2; Y is kept");
        else
            c->setDirection(static_cast<CapsuleDirection>(d));
    }
    return c;
}

// Needs the context, unlike the primitive colliders, because the template holds only a reference
// to the mesh and the context turns that into a loaded object.
std::unique_ptr<Component> makeMeshCollider(const PropertyBag& raw, const TemplateContext& ctx) {
    const PropertyBag bag = ComponentTypes::checkedProperties(
        "MeshCollider", raw, {{"enabled", Type::Bool}, {"mesh", Type::AssetRef}});
    auto c = std::make_unique<MeshCollider>();
    applyEnabled(*c, bag);
    if (bag.find("mesh")) {
        Object* o = ctx.asset(bag, "mesh");
        // The lookup result is kept in o apart from the cast result, so the warning can tell two
        // failures apart: o set but mesh null means an asset of another class, both null means
        // nothing was found. A dynamic_cast of a null pointer simply yields null.
        auto* mesh = dynamic_cast<Mesh*>(o);
        if (!mesh)
            EngineLog::warning("MeshCollider mesh \"" + bag.getString("mesh") +
                               (o ? "\" is no mesh" : "\" is not found") + "; none is set");
        // Runs after a failed lookup too, passing null, which is what the warning's "none is set"
        // refers to. The collider gets a plain pointer, and this function does not take ownership
        // of the mesh.
        c->setSharedMesh(mesh);
    }
    return c;
}

// The 2D values don't fit the vector3 helper: the outline arrives as a list of strings that
// points2 parses, and the offset has two components, so each has its own branch.
std::unique_ptr<Component> makePolygon(const PropertyBag& raw, const TemplateContext&) {
    const PropertyBag bag = ComponentTypes::checkedProperties(
        "PolygonCollider2D", raw,
        {{"enabled", Type::Bool}, {"points", Type::StringList}, {"offset", Type::Vector}});
    auto c = std::make_unique<PolygonCollider2D>();
    applyEnabled(*c, bag);
    if (bag.find("points")) {
        std::vector<Vector2> points;
        // The parsed outline is handed over only when points2 reports success. On failure the
        // local vector is dropped, whatever it holds by then, and the collider keeps the points it
        // was constructed with.
        if (TemplateValues::points2("PolygonCollider2D", bag, "points", points))
            c->setPoints(std::move(points));
    }
    if (bag.find("offset")) {
        const std::vector<float> v = bag.getVector("offset");
        // The length must be exactly 2, which also guards the two index reads. An offset of (1, 2)
        // is applied, while (1, 2, 0) is refused with a warning rather than cut down to its first
        // two numbers.
        if (v.size() == 2)
            c->setOffset(Vector2(v[0], v[1]));
        else
            EngineLog::warning("PolygonCollider2D offset needs 2 components; (0, 0) is kept");
    }
    return c;
}

// A body has no "enabled" entry in its list and applyEnabled is not called, so that name counts as
// unknown in a Rigidbody template, unlike for the colliders above.
std::unique_ptr<Component> makeRigidbody(const PropertyBag& raw, const TemplateContext&) {
    const PropertyBag bag = ComponentTypes::checkedProperties("Rigidbody", raw,
                                                              {{"mass", Type::Float},
                                                               {"drag", Type::Float},
                                                               {"angularDrag", Type::Float},
                                                               {"useGravity", Type::Bool},
                                                               {"isKinematic", Type::Bool},
                                                               {"detectCollisions", Type::Bool},
                                                               {"constraints", Type::Int}});
    auto r = std::make_unique<Rigidbody>();
    // For these three numbers the setter is not called at all when the property is absent. The
    // flags further down instead write the current value back.
    if (bag.find("mass")) r->setMass(bag.getFloat("mass"));
    if (bag.find("drag")) r->setDrag(bag.getFloat("drag"));
    if (bag.find("angularDrag")) r->setAngularDrag(bag.getFloat("angularDrag"));
    r->setUseGravity(bag.getBool("useGravity", r->useGravity()));
    r->setKinematic(bag.getBool("isKinematic", r->isKinematic()));
    r->setDetectCollisions(bag.getBool("detectCollisions", r->detectCollisions()));
    if (bag.find("constraints")) {
        const int32_t bits = bag.getInt("constraints");
        // Compared as a 32-bit number before narrowing, since a cast to uint8_t keeps only the low
        // eight bits: 256 would silently become 0 and read as no constraints at all. A refused
        // value drops the whole mask, not just the bits that are out of range.
        if (bits < 0 || bits > RigidbodyConstraints::FreezeAll)
            EngineLog::warning("Rigidbody constraints " + std::to_string(bits) +
                               " have unknown bits; none kept");
        else
            r->setConstraints(static_cast<uint8_t>(bits));
    }
    return r;
}

// Each property falls back to the controller's own getter, so a template that lists only "height"
// changes that one value and leaves the rest as constructed. Limits between radius, height and
// step offset are not checked here.
std::unique_ptr<Component> makeController(const PropertyBag& raw, const TemplateContext&) {
    const PropertyBag bag = ComponentTypes::checkedProperties("CharacterController", raw,
                                                              {{"enabled", Type::Bool},
                                                               {"center", Type::Vector},
                                                               {"radius", Type::Float},
                                                               {"height", Type::Float},
                                                               {"slopeLimit", Type::Float},
                                                               {"stepOffset", Type::Float},
                                                               {"skinWidth", Type::Float}});
    auto c = std::make_unique<CharacterController>();
    applyEnabled(*c, bag);
    c->setCenter(vector3("CharacterController", bag, "center", c->center()));
    c->setRadius(bag.getFloat("radius", c->radius()));
    c->setHeight(bag.getFloat("height", c->height()));
    c->setSlopeLimit(bag.getFloat("slopeLimit", c->slopeLimit()));
    c->setStepOffset(bag.getFloat("stepOffset", c->stepOffset()));
    c->setSkinWidth(bag.getFloat("skinWidth", c->skinWidth()));
    return c;
}

// Follows the same getter-as-fallback scheme as makeController. The values are set one by one on a
// fresh agent that is not yet attached to any object here, so no path or position is involved at
// this point.
std::unique_ptr<Component> makeAgent(const PropertyBag& raw, const TemplateContext&) {
    const PropertyBag bag = ComponentTypes::checkedProperties("NavigationAgent", raw,
                                                              {{"enabled", Type::Bool},
                                                               {"speed", Type::Float},
                                                               {"angularSpeed", Type::Float},
                                                               {"acceleration", Type::Float},
                                                               {"stoppingDistance", Type::Float},
                                                               {"radius", Type::Float},
                                                               {"height", Type::Float},
                                                               {"baseOffset", Type::Float},
                                                               {"autoBraking", Type::Bool},
                                                               {"updatePosition", Type::Bool},
                                                               {"updateRotation", Type::Bool}});
    auto a = std::make_unique<NavigationAgent>();
    applyEnabled(*a, bag);
    a->setSpeed(bag.getFloat("speed", a->speed()));
    a->setAngularSpeed(bag.getFloat("angularSpeed", a->angularSpeed()));
    a->setAcceleration(bag.getFloat("acceleration", a->acceleration()));
    a->setStoppingDistance(bag.getFloat("stoppingDistance", a->stoppingDistance()));
    a->setRadius(bag.getFloat("radius", a->radius()));
    a->setHeight(bag.getFloat("height", a->height()));
    a->setBaseOffset(bag.getFloat("baseOffset", a->baseOffset()));
    a->setAutoBraking(bag.getBool("autoBraking", a->autoBraking()));
    a->setUpdatePosition(bag.getBool("updatePosition", a->updatePosition()));
    a->setUpdateRotation(bag.getBool("updateRotation", a->updateRotation()));
    return a;
}

// Takes the measurements of both shapes whichever one is chosen: size as well as radius and height
// are copied over, and no warning is given for the ones the other shape would use.
std::unique_ptr<Component> makeObstacle(const PropertyBag& raw, const TemplateContext&) {
    const PropertyBag bag = ComponentTypes::checkedProperties("NavigationObstacle", raw,
                                                              {{"enabled", Type::Bool},
                                                               {"shape", Type::String},
                                                               {"center", Type::Vector},
                                                               {"size", Type::Vector},
                                                               {"radius", Type::Float},
                                                               {"height", Type::Float},
                                                               {"carving", Type::Bool}});
    auto o = std::make_unique<NavigationObstacle>();
    applyEnabled(*o, bag);
    // The shape is stored by name and compared exactly, case included, so "box" ends in the
    // warning and leaves the constructor's shape. A new shape needs a branch here, and the message
    // has to follow if the default changes.
    if (bag.find("shape")) {
        const std::string s = bag.getString("shape");
        if (s == "Box")
            o->setShape(NavigationObstacleShape::Box);
        else if (s == "Capsule")
            o->setShape(NavigationObstacleShape::Capsule);
        else
            EngineLog::warning("NavigationObstacle shape \"" + s + "\" is unknown; Capsule is kept");
    }
    o->setCenter(vector3("NavigationObstacle", bag, "center", o->center()));
    o->setSize(vector3("NavigationObstacle", bag, "size", o->size()));
    o->setRadius(bag.getFloat("radius", o->radius()));
    o->setHeight(bag.getFloat("height", o->height()));
    o->setCarving(bag.getBool("carving", o->carving()));
    return o;
}

// Combines the asset lookup of makeMeshCollider with plain values. Nothing is played here;
// playOnAwake is merely stored on the source.
std::unique_ptr<Component> makeAudioSource(const PropertyBag& raw, const TemplateContext& ctx) {
    const PropertyBag bag = ComponentTypes::checkedProperties("AudioSource", raw,
                                                              {{"enabled", Type::Bool},
                                                               {"clip", Type::AssetRef},
                                                               {"volume", Type::Float},
                                                               {"pitch", Type::Float},
                                                               {"loop", Type::Bool},
                                                               {"mute", Type::Bool},
                                                               {"playOnAwake", Type::Bool},
                                                               {"spatialBlend", Type::Float}});
    auto s = std::make_unique<AudioSource>();
    applyEnabled(*s, bag);
    if (bag.find("clip")) {
        Object* o = ctx.asset(bag, "clip");
        // As with the collider mesh, the uncast pointer is kept to word the warning: an asset of
        // another class is reported differently from a missing one.
        auto* clip = dynamic_cast<AudioClip*>(o);
        if (!clip)
            EngineLog::warning("AudioSource clip \"" + bag.getString("clip") +
                               (o ? "\" is no audio clip" : "\" is not found") + "; none is set");
        // Called with null after a failed lookup, so a bad reference gives a source without a clip
        // and does not stop the component from being built.
        s->setClip(clip);
    }
    // Volume and spatialBlend reach their setters only when the template has them, while pitch and
    // the flags are written back from their getters when absent.
    if (bag.find("volume")) s->setVolume(bag.getFloat("volume"));
    s->setPitch(bag.getFloat("pitch", s->pitch()));
    s->setLoop(bag.getBool("loop", s->loop()));
    s->setMute(bag.getBool("mute", s->mute()));
    s->setPlayOnAwake(bag.getBool("playOnAwake", s->playOnAwake()));
    if (bag.find("spatialBlend")) s->setSpatialBlend(bag.getFloat("spatialBlend"));
    return s;
}

// The listener carries nothing but the enabled flag, yet it still goes through the property check
// so that stray names in the template get reported.
std::unique_ptr<Component> makeAudioListener(const PropertyBag& raw, const TemplateContext&) {
    const PropertyBag bag =
        ComponentTypes::checkedProperties("AudioListener", raw, {{"enabled", Type::Bool}});
    auto l = std::make_unique<AudioListener>();
    applyEnabled(*l, bag);
    return l;
}

std::unique_ptr<Component> makeVideoPlayer(const PropertyBag& raw, const TemplateContext&) {
    const PropertyBag bag = ComponentTypes::checkedProperties("VideoPlayer", raw,
                                                              {{"enabled", Type::Bool},
                                                               {"url", Type::String},
                                                               {"isLooping", Type::Bool},
                                                               {"waitForFirstFrame", Type::Bool}});
    auto v = std::make_unique<VideoPlayer>();
    applyEnabled(*v, bag);
    v->setUrl(bag.getString("url"));
    // The fallbacks for the two flags are literals here, not the player's getters. A template that
    // leaves them out gets looping off and waiting on whatever the constructor chose, so a change
    // of default in the class has no effect on templates until it is made here as well.
    v->setLooping(bag.getBool("isLooping", false));
    v->setWaitForFirstFrame(bag.getBool("waitForFirstFrame", true));
    return v;
}

}  // namespace

// Pairs each type name with its builder. The keys come from kTypeName, while the builders spell
// the name out again for their messages, so renaming a type means changing both. The builders sit
// in an unnamed namespace and are reachable from elsewhere only through this table.
std::vector<std::pair<std::string, ComponentTypes::Factory>> ComponentTypes::physicsTypes() {
    std::vector<std::pair<std::string, Factory>> types = {
        {std::string(BoxCollider::kTypeName), makeBox},
        {std::string(SphereCollider::kTypeName), makeSphere},
        {std::string(CapsuleCollider::kTypeName), makeCapsule},
        {std::string(MeshCollider::kTypeName), makeMeshCollider},
        {std::string(PolygonCollider2D::kTypeName), makePolygon},
        {std::string(Rigidbody::kTypeName), makeRigidbody},
        {std::string(CharacterController::kTypeName), makeController},
        {std::string(NavigationAgent::kTypeName), makeAgent},
        {std::string(NavigationObstacle::kTypeName), makeObstacle},
        {std::string(AudioSource::kTypeName), makeAudioSource},
        {std::string(AudioListener::kTypeName), makeAudioListener},
        {std::string(VideoPlayer::kTypeName), makeVideoPlayer}};
    // The particle entries go after the ones above, in their own order. Binding by non-const
    // reference lets each pair be moved, which spares copying its name and factory.
    for (auto& t : particleTypes()) types.push_back(std::move(t));
    return types;
}
