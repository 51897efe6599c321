// The skeleton JSON reader (format in docs/formats.md). Every check names where it failed, so a
// bad file is found from the message alone.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "engine/EngineLog.h"
#include "kits/skeleton/SkeletonData.h"

namespace {
// Input of exactly this size still passes. The message in read() spells the limit out as 64 MiB,
// so the two change together.
constexpr size_t kMaxBytes = 64u << 20;
constexpr int kFormatVersion = 1;

// Thrown at the first bad value with the place already in its text. parse() catches it, so the
// helpers and readers need no error returns and a half-filled skeleton is simply dropped.
struct Failure {
    std::string text;
};

using Value = rapidjson::Value;

// Null means the key is absent; a key written as JSON null is found, and then fails the caller's
// type check. RapidJSON requires an object here, which is why requireObject runs before any field
// is read.
const Value* member(const Value& obj, const char* key) {
    auto it = obj.FindMember(key);
    return it == obj.MemberEnd() ? nullptr : &it->value;
}

// A missing optional text comes back empty, the same as a written empty one. A caller that must
// tell them apart asks member() first.
std::string stringOf(const Value& obj, const char* key, const std::string& where, bool required) {
    const Value* v = member(obj, key);
    if (!v) {
        if (required) throw Failure{where + ": \"" + key + "\" is missing"};
        return {};
    }
    if (!v->IsString()) throw Failure{where + ": \"" + key + "\" must be a text"};
    // The explicit length keeps a text whole even when it contains a zero character.
    return std::string(v->GetString(), v->GetStringLength());
}

float floatOf(const Value& obj, const char* key, const std::string& where, float def) {
    const Value* v = member(obj, key);
    if (!v) return def;
    if (!v->IsNumber()) throw Failure{where + ": \"" + key + "\" must be a number"};
    double d = v->GetDouble();
    // The bound lies below the largest float, about 3.4e38, so the narrowing cannot overflow: 1e39
    // is refused here instead of becoming infinity.
    if (!std::isfinite(d) || std::fabs(d) > 3.0e38)
        throw Failure{where + ": \"" + key + "\" is out of range"};
    return static_cast<float>(d);
}

int intOf(const Value& obj, const char* key, const std::string& where, int def) {
    const Value* v = member(obj, key);
    if (!v) return def;
    // Besides texts, this refuses 2147483648, which is one past the range, and 1.0, which
    // RapidJSON stores as a double.
    if (!v->IsInt()) throw Failure{where + ": \"" + key + "\" must be a 32-bit integer"};
    return v->GetInt();
}

const Value& arrayOf(const Value& obj, const char* key, const std::string& where) {
    // Static because a reference to it is returned. With it, a missing list reads as an empty one
    // and callers loop without a special case.
    static const Value empty(rapidjson::kArrayType);
    const Value* v = member(obj, key);
    if (!v) return empty;
    if (!v->IsArray()) throw Failure{where + ": \"" + key + "\" must be a list"};
    return *v;
}

// Builds the place shown in messages, counting from 0: the third bone is "bone 2", and once its
// name is known, bone 2 ("arm").
std::string itemWhere(const char* list, rapidjson::SizeType i, const std::string& name = {}) {
    std::string w = std::string(list) + " " + std::to_string(i);
    if (!name.empty()) w += " (\"" + name + "\")";
    return w;
}

void requireObject(const Value& v, const std::string& where) {
    if (!v.IsObject()) throw Failure{where + " must be an object"};
}

}  // namespace

// Fills the private lists of SkeletonData as its friend, while the object is not yet const. Each
// reader checks an item completely before adding it, so later lookups see only valid items.
class SkeletonJsonReader {
public:
    static std::shared_ptr<SkeletonData> read(std::string_view json) {
        if (json.size() > kMaxBytes) throw Failure{"the file is larger than 64 MiB"};
        rapidjson::Document doc;
        // The size is passed along because a string_view need not end in a zero character.
        doc.Parse<rapidjson::kParseIterativeFlag>(json.data(), json.size());  // no recursion on deep input
        if (doc.HasParseError())
            throw Failure{std::string("not JSON: ") + rapidjson::GetParseError_En(doc.GetParseError()) +
                          " at byte " + std::to_string(doc.GetErrorOffset())};
        requireObject(doc, "the top level");
        if (stringOf(doc, "format", "the top level", true) != "skeleton")
            throw Failure{"\"format\" must be \"skeleton\""};
        // A missing version becomes -1, which no format uses, so it fails the next check as
        // "version -1 is not supported".
        const int version = intOf(doc, "version", "the top level", -1);
        if (version != kFormatVersion)
            throw Failure{"version " + std::to_string(version) + " is not supported (only " +
                          std::to_string(kFormatVersion) + ")"};
        auto data = std::make_shared<SkeletonData>();
        data->name_ = stringOf(doc, "name", "the top level", false);
        // The order matters: slots look up bones, skins look up slots and animation keys look up
        // events, each in the list already filled.
        readBones(doc, *data);
        readSlots(doc, *data);
        readSkins(doc, *data);
        readEvents(doc, *data);
        readAnimations(doc, *data);
        return data;
    }

private:
    // The caller keeps one seen set per list, so a bone and a slot may share a name but two bones
    // may not. Uniqueness is what makes the first match of the find methods the only one.
    static std::string uniqueName(const Value& v, const std::string& where, std::set<std::string>& seen) {
        std::string name = stringOf(v, "name", where, true);
        if (name.empty()) throw Failure{where + ": the name is empty"};
        if (!seen.insert(name).second) throw Failure{where + ": the name \"" + name + "\" is used twice"};
        return name;
    }

    static void readBones(const Value& doc, SkeletonData& d) {
        const Value& list = arrayOf(doc, "bones", "the top level");
        if (list.Empty()) throw Failure{"a skeleton needs at least one bone"};
        std::set<std::string> seen;
        for (rapidjson::SizeType i = 0; i < list.Size(); ++i) {
            // Only the index is known until the name has been read; after that the place is
            // rebuilt with both.
            std::string where = itemWhere("bone", i);
            requireObject(list[i], where);
            SkeletonBoneData b;
            b.name = uniqueName(list[i], where, seen);
            where = itemWhere("bone", i, b.name);
            std::string parent = stringOf(list[i], "parent", where, false);
            // The first bone keeps the parent index -1, and the checks below give each other bone
            // a parent, so there is exactly one root.
            if (i == 0) {
                if (!parent.empty()) throw Failure{where + ": the first bone is the root and has no parent"};
            } else {
                if (parent.empty()) throw Failure{where + ": only the first bone may lack a parent"};
                // The bone itself is not in the list yet, so naming itself or a later bone fails.
                // With root, arm (parent root) and hand (parent arm), the indexes are -1, 0 and 1.
                // Each parent index is thus below its child's, which rules out cycles and lets a
                // single forward pass meet parents first.
                b.parent = d.findBone(parent);
                if (b.parent < 0)
                    throw Failure{where + ": the parent \"" + parent + "\" is not an earlier bone"};
            }
            b.x = floatOf(list[i], "x", where, 0.0f);
            b.y = floatOf(list[i], "y", where, 0.0f);
            b.rotation = floatOf(list[i], "rotation", where, 0.0f);
            // Scale defaults to 1, not 0, so a bone without it keeps its size.
            b.scaleX = floatOf(list[i], "scaleX", where, 1.0f);
            b.scaleY = floatOf(list[i], "scaleY", where, 1.0f);
            d.bones_.push_back(std::move(b));
        }
    }

    static void readSlots(const Value& doc, SkeletonData& d) {
        const Value& list = arrayOf(doc, "slots", "the top level");
        std::set<std::string> seen;
        for (rapidjson::SizeType i = 0; i < list.Size(); ++i) {
            std::string where = itemWhere("slot", i);
            requireObject(list[i], where);
            SkeletonSlotData s;
            s.name = uniqueName(list[i], where, seen);
            where = itemWhere("slot", i, s.name);
            std::string bone = stringOf(list[i], "bone", where, true);
            s.bone = d.findBone(bone);
            if (s.bone < 0) throw Failure{where + ": the bone \"" + bone + "\" does not exist"};
            // Not compared with the skins, which are read after the slots.
            s.attachment = stringOf(list[i], "attachment", where, false);
            d.slots_.push_back(std::move(s));
        }
    }

    static void readSkins(const Value& doc, SkeletonData& d) {
        const Value& list = arrayOf(doc, "skins", "the top level");
        std::set<std::string> seen;
        for (rapidjson::SizeType i = 0; i < list.Size(); ++i) {
            std::string where = itemWhere("skin", i);
            requireObject(list[i], where);
            SkeletonSkin skin;
            skin.name = uniqueName(list[i], where, seen);
            where = itemWhere("skin", i, skin.name);
            // A skin without attachments is valid and has an empty map.
            const Value* att = member(list[i], "attachments");
            if (att) {
                if (!att->IsObject())
                    throw Failure{where + ": \"attachments\" must be an object of slot names"};
                for (auto it = att->MemberBegin(); it != att->MemberEnd(); ++it) {
                    std::string slotName(it->name.GetString(), it->name.GetStringLength());
                    int slot = d.findSlot(slotName);
                    if (slot < 0) throw Failure{where + ": the slot \"" + slotName + "\" does not exist"};
                    if (!it->value.IsArray())
                        throw Failure{where + ", slot \"" + slotName +
                                      "\": must be a list of attachment names"};
                    // Creates the list on first use, even for an empty array. If the file repeats
                    // a slot name, the later names are added to the same list.
                    std::vector<std::string>& names = skin.attachments[slot];
                    for (const Value& n : it->value.GetArray()) {
                        // An empty name is refused because an empty attachment on a slot means
                        // that nothing is shown.
                        if (!n.IsString() || n.GetStringLength() == 0)
                            throw Failure{where + ", slot \"" + slotName +
                                          "\": attachment names are non-empty texts"};
                        names.emplace_back(n.GetString(), n.GetStringLength());
                    }
                }
            }
            d.skins_.push_back(std::move(skin));
        }
    }

    static void readEvents(const Value& doc, SkeletonData& d) {
        const Value& list = arrayOf(doc, "events", "the top level");
        std::set<std::string> seen;
        for (rapidjson::SizeType i = 0; i < list.Size(); ++i) {
            std::string where = itemWhere("event", i);
            requireObject(list[i], where);
            SkeletonEventData e;
            e.name = uniqueName(list[i], where, seen);
            where = itemWhere("event", i, e.name);
            // These values are the fallback for each animation key that leaves its own out.
            e.intValue = intOf(list[i], "int", where, 0);
            e.floatValue = floatOf(list[i], "float", where, 0.0f);
            e.stringValue = stringOf(list[i], "string", where, false);
            d.events_.push_back(std::move(e));
        }
    }

    static void readAnimations(const Value& doc, SkeletonData& d) {
        const Value& list = arrayOf(doc, "animations", "the top level");
        std::set<std::string> seen;
        for (rapidjson::SizeType i = 0; i < list.Size(); ++i) {
            std::string where = itemWhere("animation", i);
            requireObject(list[i], where);
            SkeletonAnimationData a;
            a.name = uniqueName(list[i], where, seen);
            where = itemWhere("animation", i, a.name);
            // Checked apart because floatOf would quietly return 0 for a missing duration, and a
            // written 0 is allowed.
            if (!member(list[i], "duration")) throw Failure{where + ": \"duration\" is missing"};
            a.duration = floatOf(list[i], "duration", where, 0.0f);
            if (a.duration < 0.0f) throw Failure{where + ": the duration is negative"};
            const Value& keys = arrayOf(list[i], "events", where);
            for (rapidjson::SizeType k = 0; k < keys.Size(); ++k) {
                std::string kw = where + ", event key " + std::to_string(k);
                requireObject(keys[k], kw);
                SkeletonEventKey key;
                if (!member(keys[k], "time")) throw Failure{kw + ": \"time\" is missing"};
                key.time = floatOf(keys[k], "time", kw, 0.0f);
                // Both ends are included, so a key may sit exactly at the end, and an animation of
                // duration 0 can still have keys at 0. Time and duration are narrowed to float the
                // same way, so equal numbers in the file still compare equal.
                if (key.time < 0.0f || key.time > a.duration)
                    throw Failure{kw + ": the time lies outside the animation (0 to its duration)"};
                std::string name = stringOf(keys[k], "name", kw, true);
                // The key stores an index, which findEvent does not give. Event names are unique,
                // so running on after a match changes nothing.
                int e = -1;
                for (size_t j = 0; j < d.events_.size(); ++j)
                    if (d.events_[j].name == name) e = static_cast<int>(j);
                if (e < 0) throw Failure{kw + ": the event \"" + name + "\" is not declared"};
                const SkeletonEventData& ev = d.events_[static_cast<size_t>(e)];
                key.event = e;
                // With an event whose int is 5, a key without "int" gets 5 and a key with "int" 0
                // gets 0.
                key.intValue = intOf(keys[k], "int", kw, ev.intValue);
                key.floatValue = floatOf(keys[k], "float", kw, ev.floatValue);
                // The presence test lets a key replace the event's text with an empty one, since
                // stringOf returns empty in both cases.
                key.stringValue =
                    member(keys[k], "string") ? stringOf(keys[k], "string", kw, false) : ev.stringValue;
                a.events.push_back(std::move(key));
            }
            // Keys may come in any order in the file. The sort must be stable to keep file order
            // at equal times: A at 0.5, B at 0.2 and C at 0.5 become B, A, C.
            std::stable_sort(
                a.events.begin(), a.events.end(),
                [](const SkeletonEventKey& x, const SkeletonEventKey& y) { return x.time < y.time; });
            d.animations_.push_back(std::move(a));
        }
    }
};

std::shared_ptr<const SkeletonData> SkeletonData::parse(std::string_view json, std::string_view sourceName,
                                                        std::string* error) {
    try {
        // From here on the data is held as const, so everyone who shares it can only read it.
        std::shared_ptr<const SkeletonData> d = SkeletonJsonReader::read(json);
        // Cleared on success so that a string reused between calls does not keep an earlier
        // reason.
        if (error) error->clear();
        return d;
    } catch (const Failure& f) {
        std::string text = "skeleton data \"" + std::string(sourceName) + "\": " + f.text;
        EngineLog::error(text);
        if (error) *error = text;
        return nullptr;
    }
}
