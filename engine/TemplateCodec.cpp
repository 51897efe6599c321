/*
 * Turns the binary form of object trees into live scene objects in two stages. The first reads the
 * whole byte string into plain records and stops at the first thing that does not hold, before a
 * scene object exists. The second creates the objects parents first, then the components, then
 * runs the references that component factories deferred, and sets the active flags last. That
 * order matters: an object index can be resolved only once the objects exist, and a reference to a
 * component only once the components do. A separate, lazily made inactive object is offered as the
 * resting place for templates.
 */
#include "engine/TemplateCodec.h"

#include <memory>

#include "engine/BinaryStream.h"
#include "engine/Component.h"
#include "engine/ComponentTypes.h"
#include "engine/EngineLog.h"
#include "engine/Quaternion.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "engine/Vector3.h"

namespace {

// Weak, so once the object is destroyed elsewhere this reads as null and holder() makes a new one.
WeakRef<SceneObject>& holderRef() {
    static WeakRef<SceneObject> h;
    return h;
}

// Reads name, type byte and then a payload whose layout the type decides. An unknown type fails at
// once, because without its layout the start of the next property cannot be found. Cut-off data is
// caught by the single ok() test at the end.
bool readProperty(ByteReader& r, TemplateProperty& p) {
    p.name = r.str();
    p.type = static_cast<TemplatePropertyType>(r.u8());
    switch (p.type) {
        case TemplatePropertyType::Bool:
            p.b = r.u8() != 0;
            break;
        case TemplatePropertyType::Int:
        case TemplatePropertyType::ObjectRef:
            p.i = r.i32();
            break;
        case TemplatePropertyType::Float:
            p.f = r.f32();
            break;
        case TemplatePropertyType::String:
        case TemplatePropertyType::AssetRef:
            p.s = r.str();
            break;
        case TemplatePropertyType::Vector: {
            uint8_t n = r.u8();
            // A count of 0 or 5 fails the whole decode, not just this property.
            if (n < 1 || n > 4) return false;
            for (uint8_t k = 0; k < n; ++k) p.v.push_back(r.f32());
            break;
        }
        case TemplatePropertyType::ObjectRefList: {
            // An entry takes 4 bytes, which lets count() hold the number against the data left
            // before the reserve.
            uint32_t n = r.count(4);
            p.refs.reserve(n);
            for (uint32_t k = 0; k < n; ++k) p.refs.push_back(r.i32());
            break;
        }
        case TemplatePropertyType::StringList: {
            uint32_t n = r.count(4);
            for (uint32_t k = 0; k < n; ++k) p.strings.push_back(r.str());
            break;
        }
        default:
            return false;
    }
    return r.ok();
}

// A component read but not built yet; object is its owner's index, the same in nodes and in
// ctx.objects.
struct PendingComponent {
    size_t object;
    std::string type;
    PropertyBag bag;
};

// A "RectTransform" entry is the object's transform kind, not a component: its anchored values
// place the object in its parent's rect. Values of the wrong shape are reported and left at the
// defaults.
void applyRectValues(RectTransform& rt, const PropertyBag& bag, const std::string& objectName) {
    // Starts from the transform's current values, so a property the bag leaves out is written back
    // unchanged.
    Vector2 anchorMin = rt.anchorMin(), anchorMax = rt.anchorMax(), pivot = rt.pivot();
    Vector2 anchored = rt.anchoredPosition(), sizeDelta = rt.sizeDelta();
    struct Field {
        const char* name;
        Vector2* value;
    };
    const Field fields[] = {{"anchorMin", &anchorMin},
                            {"anchorMax", &anchorMax},
                            {"pivot", &pivot},
                            {"anchoredPosition", &anchored},
                            {"sizeDelta", &sizeDelta}};
    // Properties may come in any order; when one is repeated, the last well-formed entry wins.
    for (const TemplateProperty& p : bag.items) {
        const Field* f = nullptr;
        for (const Field& candidate : fields)
            if (p.name == candidate.name) f = &candidate;
        if (!f) {
            EngineLog::warning("RectTransform of \"" + objectName + "\" has no property \"" + p.name +
                               "\"; ignored");
        } else if (p.type != TemplatePropertyType::Vector || p.v.size() != 2) {
            EngineLog::warning("RectTransform property \"" + p.name + "\" of \"" + objectName +
                               "\" must be two numbers; the default is kept");
        } else {
            *f->value = Vector2{p.v[0], p.v[1]};
        }
    }
    rt.setAnchors(anchorMin, anchorMax);
    rt.setPivot(pivot);
    rt.setSizeDelta(sizeDelta);
    rt.setAnchoredPosition(anchored);
}

}  // namespace

SceneObject* TemplateCodec::holder() {
    if (SceneObject* h = holderRef().get()) return h;
    SceneObject* h = SceneObject::create("__templates");
    h->setActive(false);
    h->setKeepAcrossLoads(true);
    holderRef() = h;
    return h;
}

bool TemplateCodec::decode(std::string_view data, Transform* parent,
                           const std::function<Object*(const std::string&)>& resolveAsset,
                           std::vector<SceneObject*>& roots, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    ByteReader r(data);
    // Each object takes at least 4 + 4 + 2 + 40 + 2 bytes.
    const uint32_t count = r.count(52);
    if (!r.ok()) return fail("object count does not fit the data");
    struct Node {
        int32_t parent;
        std::string name;
        uint8_t layer;
        bool active;
        Vector3 position;
        Quaternion rotation;
        Vector3 scale;
        int rect = -1;  // index into rects, for an object with a rect transform
    };
    std::vector<Node> nodes;
    std::vector<PendingComponent> components;
    std::vector<PropertyBag> rects;
    nodes.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        Node n;
        n.parent = r.i32();
        n.name = r.str();
        n.layer = r.u8();
        n.active = r.u8() != 0;
        // Braced lists read left to right.
        n.position = Vector3{r.f32(), r.f32(), r.f32()};
        n.rotation = Quaternion{r.f32(), r.f32(), r.f32(), r.f32()};
        n.scale = Vector3{r.f32(), r.f32(), r.f32()};
        const uint16_t nc = r.u16();
        // Tested before the fields are judged, since after a failed read they do not reflect the
        // data.
        if (!r.ok()) return fail("object " + std::to_string(i) + " is cut short");
        // Object 3 may name -1 (a root) or 0 to 2. This rules out cycles and lets the build loop
        // index ctx.objects with n.parent.
        if (n.parent < -1 || n.parent >= static_cast<int32_t>(i))
            return fail("object " + std::to_string(i) + " names a parent that does not precede it");
        if (n.layer > 31)
            return fail("object " + std::to_string(i) + " has layer " + std::to_string(n.layer));
        for (uint16_t c = 0; c < nc; ++c) {
            PendingComponent pc{i, r.str(), {}};  // braced: read in order
            const uint16_t np = r.u16();
            for (uint16_t k = 0; k < np; ++k) {
                TemplateProperty p;
                if (!readProperty(r, p)) return fail("a property of " + pc.type + " is damaged");
                pc.bag.items.push_back(std::move(p));
            }
            if (!r.ok()) return fail("a component of object " + std::to_string(i) + " is cut short");
            // The transform kind must be known when the object is created, so this entry is set
            // aside by index instead of queued as a component.
            if (pc.type == RectTransform::kTypeName) {
                if (n.rect >= 0) return fail("object " + std::to_string(i) + " has two rect transforms");
                n.rect = static_cast<int>(rects.size());
                rects.push_back(std::move(pc.bag));
                continue;
            }
            components.push_back(std::move(pc));
        }
        nodes.push_back(std::move(n));
    }
    // Leftover bytes mean the counts and the data disagree, so the data is refused although every
    // object was read.
    if (!r.atEnd()) return fail("bytes after the last object");
    if (nodes.empty()) return fail("no objects");

    TemplateContext ctx;
    ctx.resolveAsset = resolveAsset;
    ctx.objects.reserve(nodes.size());
    std::vector<SceneObject*> made;
    for (const Node& n : nodes) {
        // The caller's parent stands in for -1; other indices point at objects made earlier in
        // this loop.
        Transform* p = n.parent < 0 ? parent : ctx.objects[static_cast<size_t>(n.parent)]->transform();
        SceneObject* o = n.rect >= 0 ? SceneObject::createWith(n.name, std::make_unique<RectTransform>(), p)
                                     : SceneObject::create(n.name, p);
        o->setLayer(n.layer);
        Transform* t = o->transform();
        t->setLocalPosition(n.position);
        t->setLocalRotation(n.rotation);
        t->setLocalScale(n.scale);
        // Parents come first, so the parent's rect is in place when the anchors are applied.
        if (n.rect >= 0)
            applyRectValues(*static_cast<RectTransform*>(t), rects[static_cast<size_t>(n.rect)], n.name);
        ctx.objects.push_back(o);
        if (n.parent < 0) made.push_back(o);
    }
    // Runs after the object loop, so a factory may refer to an object that stands later in the
    // data than its owner.
    for (PendingComponent& pc : components) {
        const ComponentTypes::Factory* f = ComponentTypes::find(pc.type);
        if (!f) {
            EngineLog::warning("template component type \"" + pc.type + "\" is not registered; left out");
            continue;
        }
        std::unique_ptr<Component> c = (*f)(pc.bag, ctx);
        if (c) ctx.objects[pc.object]->addComponent(std::move(c));
    }
    // References wait until here because the component they name may be built after the one that
    // holds it.
    ctx.runDeferred();
    // Active flags last, so a template placed under an active parent wakes with all its parts.
    for (size_t i = 0; i < nodes.size(); ++i) ctx.objects[i]->setActive(nodes[i].active);
    // Appended only after every check has passed; entries the caller already had stay.
    roots.insert(roots.end(), made.begin(), made.end());
    return true;
}
