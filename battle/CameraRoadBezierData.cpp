/*
 * Converts the four camera roads and their shake count between memory and JSON shaped as {"data":
 * {road name: [[x, y, z], ...], "time": n}}. FromAsset checks the asset's type and passes its text
 * to Parse, which fills a separate configuration and moves it to the caller only once everything
 * has been read. ToJson writes the same shape back. Both directions pair JSON keys with fields
 * through one table of names.
 */
#include "battle/CameraRoadBezierData.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>

#include "engine/EngineLog.h"
#include "engine/TextAsset.h"

namespace Saroq {

namespace {

// The order must match the cases of Road(). Reordering only one of them would load existing files
// into the wrong fields.
constexpr const char* kRoadNames[] = {"wayPoint_Blue2Red", "wayPoint_Blue2Blue", "wayPoint_Red2Red",
                                      "wayPoint_Red2Blue"};

std::vector<Vector3>* Road(BezierData& d, int i) {
    switch (i) {
        case 0:
            return &d.wayPoint_Blue2Red;
        case 1:
            return &d.wayPoint_Blue2Blue;
        case 2:
            return &d.wayPoint_Red2Red;
        default:
            return &d.wayPoint_Red2Blue;
    }
}

// Writes p only after all three numbers have passed.
bool ReadPoint(const rapidjson::Value& v, Vector3& p) {
    if (!v.IsArray() || v.Size() != 3) return false;
    float c[3];
    for (rapidjson::SizeType i = 0; i < 3; ++i) {
        if (!v[i].IsNumber()) return false;
        c[i] = static_cast<float>(v[i].GetDouble());
        // Tested after narrowing, so that 1e39, finite as a double but too large for a float, is
        // rejected too.
        if (!std::isfinite(c[i])) return false;
    }
    p = Vector3(c[0], c[1], c[2]);
    return true;
}

}  // namespace

// The flag selects the second half of the road's name: true replaces Blue2Red, false Blue2Blue.
void BezierDataConfig::SetBlueRoadList(const std::vector<Vector3>& list, bool isRed) {
    (isRed ? data.wayPoint_Blue2Red : data.wayPoint_Blue2Blue) = list;
}

// Here true means the opposite side as well: it replaces Red2Blue, and false replaces Red2Red.
void BezierDataConfig::SetRedRoadList(const std::vector<Vector3>& list, bool isBlue) {
    (isBlue ? data.wayPoint_Red2Blue : data.wayPoint_Red2Red) = list;
}

bool BezierDataConfig::Parse(std::string_view json, BezierDataConfig& out, std::string& error) {
    rapidjson::Document doc;
    // The length is passed because a string_view need not end in a null character.
    doc.Parse(json.data(), json.size());
    if (doc.HasParseError() || !doc.IsObject()) {
        error = "not a JSON object";
        return false;
    }
    BezierDataConfig cfg;
    auto d = doc.FindMember("data");
    // A configuration without roads is a fresh one: four empty lists.
    if (d != doc.MemberEnd()) {
        if (!d->value.IsObject()) {
            error = "\"data\" is not an object";
            return false;
        }
        const rapidjson::Value& data = d->value;
        for (int i = 0; i < 4; ++i) {
            auto m = data.FindMember(kRoadNames[i]);
            // An absent road stays empty and is no error; only a present one of the wrong type
            // fails the whole parse.
            if (m == data.MemberEnd()) continue;
            if (!m->value.IsArray()) {
                error = std::string("\"") + kRoadNames[i] + "\" is not a list";
                return false;
            }
            std::vector<Vector3>& road = *Road(cfg.data, i);
            road.reserve(m->value.Size());
            for (const rapidjson::Value& p : m->value.GetArray()) {
                Vector3 v;
                if (!ReadPoint(p, v)) {
                    error = std::string("a point of \"") + kRoadNames[i] + "\" is not three numbers";
                    return false;
                }
                road.push_back(v);
            }
        }
        // Without this key the count keeps its default of 0, which means no shake points.
        auto t = data.FindMember("time");
        if (t != data.MemberEnd()) {
            if (!t->value.IsNumber() || !std::isfinite(t->value.GetDouble())) {
                error = "\"time\" is not a number";
                return false;
            }
            cfg.data.time = static_cast<float>(t->value.GetDouble());
        }
    }
    out = std::move(cfg);
    return true;
}

std::string BezierDataConfig::ToJson() const {
    rapidjson::StringBuffer buf;
    rapidjson::Writer<rapidjson::StringBuffer> w(buf);
    // Road() needs a non-const object, so this const method walks a copy.
    BezierData copy = data;
    w.StartObject();
    w.Key("data");
    w.StartObject();
    for (int i = 0; i < 4; ++i) {
        w.Key(kRoadNames[i]);
        w.StartArray();
        for (const Vector3& p : *Road(copy, i)) {
            w.StartArray();
            w.Double(p.x);
            w.Double(p.y);
            w.Double(p.z);
            w.EndArray();
        }
        w.EndArray();
    }
    w.Key("time");
    w.Double(data.time);
    w.EndObject();
    w.EndObject();
    return buf.GetString();
}

bool BezierDataConfig::FromAsset(const Object* asset, BezierDataConfig& out) {
    auto* da = dynamic_cast<const DataAsset*>(asset);
    // A null asset or one of another type returns false silently; only text that Parse rejects is
    // logged.
    if (da == nullptr || da->dataType() != kTypeName) return false;
    std::string error;
    if (!Parse(da->text(), out, error)) {
        EngineLog::error("camera road configuration \"" + da->name() + "\" is damaged: " + error);
        return false;
    }
    return true;
}

}  // namespace Saroq
