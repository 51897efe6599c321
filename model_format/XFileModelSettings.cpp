// The model special config: its records, its JSON form, and the importer's look-ups into it.
#include "model_format/XFileModelSettings.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <set>

#include "core/Logger.h"
#include "engine/Material.h"
#include "engine/Renderer.h"
#include "engine/SceneObject.h"
#include "engine/TextAsset.h"
#include "model_format/CVornPrefabManagerEngine.h"
#include "resources/AssetsManager.h"

namespace XFILE {

// Assignment through the map index is what lets the later of two equal file names win. An entry
// that came without a file name is stored under the empty name.
std::map<std::string, XFData> XFileSpecialConfig::ToDictionary() const {
    std::map<std::string, XFData> dic;
    for (const XFData& d : datas) dic[d.filename] = d;
    return dic;
}

// A null map leaves the list as it was. Otherwise the list comes out sorted by map key. Entries
// with three empty lists can be dropped because the look-ups answer the same for them as for a
// model with no entry.
void XFileSpecialConfig::ToList(const std::map<std::string, XFData>* dic) {
    if (!dic) return;
    datas.clear();
    for (const auto& [name, d] : *dic)
        if (d.HasAnyList()) datas.push_back(d);
}

namespace {
// A missing or null key is accepted and adds no names. On a wrong type the names read so far stay
// in the output list, which is harmless because Parse then discards the whole entry.
bool ReadNames(const rapidjson::Value& entry, const char* key, std::vector<std::string>& out,
               std::string& error) {
    auto it = entry.FindMember(key);
    if (it == entry.MemberEnd() || it->value.IsNull()) return true;
    if (!it->value.IsArray()) {
        error = std::string("\"") + key + "\" is not a list";
        return false;
    }
    for (const auto& v : it->value.GetArray()) {
        if (!v.IsString()) {
            error = std::string("\"") + key + "\" holds a non-text name";
            return false;
        }
        out.emplace_back(v.GetString(), v.GetStringLength());
    }
    return true;
}

void WriteNames(rapidjson::Writer<rapidjson::StringBuffer>& w, const char* key,
                const std::vector<std::string>& v) {
    w.Key(key);
    w.StartArray();
    for (const auto& s : v) w.String(s.c_str(), static_cast<rapidjson::SizeType>(s.size()));
    w.EndArray();
}
}  // namespace

// Builds the result in a local config and moves it out at the very end, so a failure at any entry
// leaves the caller's config as it was. An object without "datas" is accepted and gives an empty
// config.
bool XFileSpecialConfig::Parse(std::string_view json, XFileSpecialConfig& out, std::string& error) {
    rapidjson::Document doc;
    doc.Parse(json.data(), json.size());
    if (doc.HasParseError() || !doc.IsObject()) {
        error = "not a JSON object";
        return false;
    }
    XFileSpecialConfig cfg;
    auto it = doc.FindMember("datas");
    if (it != doc.MemberEnd() && !it->value.IsNull()) {
        if (!it->value.IsArray()) {
            error = "\"datas\" is not a list";
            return false;
        }
        for (const auto& e : it->value.GetArray()) {
            if (e.IsNull()) continue;  // an absent element
            if (!e.IsObject()) {
                error = "an entry of \"datas\" is not an object";
                return false;
            }
            XFData d;
            // A file name that is absent or not text is left empty and is no error, unlike a wrong
            // type in the name lists.
            if (auto f = e.FindMember("filename"); f != e.MemberEnd() && f->value.IsString())
                d.filename.assign(f->value.GetString(), f->value.GetStringLength());
            if (!ReadNames(e, "useChangeQuality", d.useChangeQuality, error) ||
                !ReadNames(e, "useChangeQuality2", d.useChangeQuality2, error) ||
                !ReadNames(e, "updateWhenOffscreen", d.updateWhenOffscreen, error))
                return false;
            cfg.datas.push_back(std::move(d));
        }
    }
    out = std::move(cfg);
    return true;
}

// Writes all three lists even when empty, in the shape Parse reads, so a config survives the round
// trip.
std::string XFileSpecialConfig::ToJson() const {
    rapidjson::StringBuffer buf;
    rapidjson::Writer<rapidjson::StringBuffer> w(buf);
    w.StartObject();
    w.Key("datas");
    w.StartArray();
    for (const XFData& d : datas) {
        w.StartObject();
        w.Key("filename");
        w.String(d.filename.c_str(), static_cast<rapidjson::SizeType>(d.filename.size()));
        WriteNames(w, "useChangeQuality", d.useChangeQuality);
        WriteNames(w, "useChangeQuality2", d.useChangeQuality2);
        WriteNames(w, "updateWhenOffscreen", d.updateWhenOffscreen);
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    return buf.GetString();
}

// Absent assets and assets of another kind give false without a log line, since the cast turns a
// null asset into null as well; only a damaged config is logged.
bool XFileSpecialConfig::FromAsset(const Object* asset, XFileSpecialConfig& out) {
    auto* da = dynamic_cast<const DataAsset*>(asset);
    if (!da || da->dataType() != kTypeName) return false;
    std::string error;
    if (!Parse(da->text(), out, error)) {
        Logger::LogError("model special config \"" + da->name() + "\" is damaged: " + error);
        return false;
    }
    return true;
}

// ---- The importer's side ----

void CVornPrefabManagerEngine::LoadXFileSpecialConfig(bool) {
    // The config arrives through the callback, so a look-up made before then uses the config set
    // earlier, or the defaults if there is none.
    Saroq::AssetsManager::Instance()->LoadAssets(
        strspecialConfigPath,
        [](const std::string&, Object* asset) {
            auto cfg = std::make_unique<XFileSpecialConfig>();
            // Anything but a sound config (none, another kind, damaged) gives the empty config:
            // every look-up then answers the defaults.
            if (!XFileSpecialConfig::FromAsset(asset, *cfg)) cfg = std::make_unique<XFileSpecialConfig>();
            SetSpecialConfig(std::move(cfg));
        },
        true, 10, false);
}

void CVornPrefabManagerEngine::SetSpecialConfig(std::unique_ptr<XFileSpecialConfig> value) {
    if (!value) value = std::make_unique<XFileSpecialConfig>();
    // The dictionary has to be built before the move on the next line, which leaves value null.
    specialConfigDic = std::make_unique<std::map<std::string, XFData>>(value->ToDictionary());
    specialConfig = std::move(value);
}

namespace {
// The pointer leads into the current dictionary and is valid only until SetSpecialConfig replaces
// it.
const XFData* Entry(const std::string& objname) {
    const auto& dic = CVornPrefabManagerEngine::specialConfigDic;
    if (!dic) return nullptr;
    auto it = dic->find(objname);
    return it == dic->end() ? nullptr : &it->second;
}
bool Lists(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}
}  // namespace

// The list names the exceptions, so the answer is inverted: if the entry heroes/h1 lists cape,
// that mesh gives false, while other meshes and models without an entry give true.
bool CVornPrefabManagerEngine::GetUpdateWhenOffScreen(const std::string& objname, const std::string& name) {
    const XFData* e = Entry(objname);
    return !(e && Lists(e->updateWhenOffscreen, name));
}

// Here being listed turns the setting on, so a model without an entry gives false.
bool CVornPrefabManagerEngine::GetNeedChangeQuality(const std::string& objname, const std::string& name) {
    const XFData* e = Entry(objname);
    return e && Lists(e->useChangeQuality, name);
}

bool CVornPrefabManagerEngine::GetNeedChangeQuality2(const std::string& objname, const std::string& name) {
    const XFData* e = Entry(objname);
    return e && Lists(e->useChangeQuality2, name);
}

std::vector<Material*> CVornPrefabManagerEngine::GetMainShaderMaterial(SceneObject* target) {
    std::vector<Material*> out;
    if (!target) return out;
    // Cuts the shader name after its second slash, so A/B/C gives A/B/ and matches every shader
    // whose name contains that text. A name with fewer than two slashes is matched whole.
    std::string family = MainMeshShaderName;
    if (size_t first = family.find('/'); first != std::string::npos)
        if (size_t second = family.find('/', first + 1); second != std::string::npos)
            family.resize(second + 1);
    // Renderers can share a material; the set lets each one into the result once, in the order
    // first met.
    std::set<const Material*> seen;
    for (Renderer* r : target->getAllInChildren<Renderer>(true))
        for (Material* m : r->sharedMaterials())
            if (m && m->shader() && m->shader()->name().find(family) != std::string::npos &&
                seen.insert(m).second)
                out.push_back(m);
    return out;
}

}  // namespace XFILE
