/*
 * Packs a source folder into bundle files plus the lists that describe them, driven by a JSON
 * recipe. Packer::run expands the file entries into assets, encodes each by its file ending, turns
 * the references found on the way into bundle dependencies, and only then writes. The steps must
 * keep this order, because encoding fills the reference lists and the shader table that the
 * dependency step reads. Failures travel as exceptions up to Pack, which turns them into a result
 * with an error text. Names are compared in lower case, and recipe order decides the output order.
 */
#include "tools/lib-bundlepack/BundlePacker.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "core/Tool.h"
#include "resources/FileDataInfo.h"
#include "tools/lib-bundlepack/BundleWriter.h"
#include "tools/lib-bundlepack/MeshSource.h"
#include "tools/lib-bundlepack/SoundBankSource.h"

namespace fs = std::filesystem;

namespace {

// Carries a finished message for the user; code that throws it should name the file or bundle
// concerned, since nothing is added on the way up.
struct PackError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Changes ASCII letters only and ignores the locale, so the bytes of UTF-8 names pass through and
// published names do not depend on the machine.
std::string lower(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

std::string readFile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    if (!f) throw PackError("cannot read " + p.string());
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// Makes missing parent folders and replaces an existing file, so packing again into the same
// folder works.
void writeFile(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!f) throw PackError("cannot write " + p.string());
}

// `what` names the source in the error. Parsing copies the strings into the document, so the
// result may outlive `text`.
rapidjson::Document parseJson(const std::string& text, const std::string& what) {
    rapidjson::Document d;
    d.Parse(text.data(), text.size());
    if (d.HasParseError())
        throw PackError(what + ": not valid JSON (offset " + std::to_string(d.GetErrorOffset()) + ")");
    return d;
}

std::string jsonText(const rapidjson::Value& v) {
    rapidjson::StringBuffer b;
    rapidjson::Writer<rapidjson::StringBuffer> w(b);
    v.Accept(w);
    return b.GetString();
}

// Lenient lookup: a non-object, a missing key and a value of another kind all give the default.
// With {"name": 5} the caller gets `def`, so required fields are checked by testing the result for
// empty.
std::string str(const rapidjson::Value& o, const char* key, std::string def = {}) {
    if (!o.IsObject()) return def;
    auto it = o.FindMember(key);
    return it != o.MemberEnd() && it->value.IsString()
               ? std::string(it->value.GetString(), it->value.GetStringLength())
               : def;
}
// The same leniency for numbers; callers narrow the double themselves.
double num(const rapidjson::Value& o, const char* key, double def) {
    if (!o.IsObject()) return def;
    auto it = o.FindMember(key);
    return it != o.MemberEnd() && it->value.IsNumber() ? it->value.GetDouble() : def;
}
// Stricter than str and num. A missing key leaves `out` as it was, so the caller's initial values
// are the defaults, but a present key must hold exactly N numbers: for a two-number "scale", [1]
// is an error and not a partial fill.
template <size_t N>
void floats(const rapidjson::Value& o, const char* key, float (&out)[N], const std::string& where) {
    if (!o.IsObject()) return;
    auto it = o.FindMember(key);
    if (it == o.MemberEnd()) return;
    if (!it->value.IsArray() || it->value.Size() != N)
        throw PackError(where + ": \"" + key + "\" needs " + std::to_string(N) + " numbers");
    for (rapidjson::SizeType i = 0; i < N; ++i) {
        if (!it->value[i].IsNumber()) throw PackError(where + ": \"" + key + "\" needs numbers");
        out[i] = static_cast<float>(it->value[i].GetDouble());
    }
}

// The path an asset is published under: sources that the packer turns into another kind of file
// take that file's ending.
std::string publishedPath(const std::string& path) {
    const std::string ext = SoundBankSource::kExtension;
    // The ending is compared without regard to case, and the strict ">" keeps a file whose whole
    // name is the ending as it is.
    if (path.size() > ext.size() && lower(path.substr(path.size() - ext.size())) == ext)
        return path.substr(0, path.size() - ext.size()) + SoundBankSource::kBankExtension;
    return path;
}

// The name of an asset inside its bundle, from its path as the file list writes it.
std::string assetName(const std::string& lowerPath) {
    // A path without any dot stays bare and others get the prefix: "ui/icon.png" becomes
    // "assets/ui/icon.png". References and owners must both pass through here, in lower case, or
    // they will not meet.
    return lowerPath.find('.') == std::string::npos ? lowerPath : "assets/" + lowerPath;
}

// Greedy match that goes back only to the latest '*'. It is case-sensitive and must cover the
// whole name.
bool matches(const std::string& pattern, const std::string& name) {
    // '*' matches any run of characters; nothing else is special.
    size_t p = 0, n = 0, star = std::string::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            // Remember where the star stands and where its run begins; at first the run is empty.
            star = p++;
            mark = n;
        } else if (p < pattern.size() && pattern[p] == name[n]) {
            ++p;
            ++n;
        } else if (star != std::string::npos) {
            // Mismatch after a star: let the star take one more character and retry behind it. For
            // "a*b" on "aXbYb" the first "b" fits but leaves "Yb" over, so the star grows until
            // the last "b" is the one matched.
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // The name is used up; what remains of the pattern may only have been stars, which match
    // nothing as well.
    return p == pattern.size();
}

// One source file on its way into a bundle. run() fills in the paths and the bundle; kind, payload
// and both reference lists are set by encode() and mean nothing before it.
struct Asset {
    std::string path;       // relative to the source, as written in the recipe's folders
    std::string lowerPath;  // the file list's form
    std::string bundle;     // bundle name without extension
    AssetKind kind;
    std::string payload;
    std::vector<std::string> refs;  // asset names this one needs (its bundle's dependencies)
    // Shader names as materials and variant lists give them, not asset names, so they are looked
    // up in the packer's shader table.
    std::vector<std::string> shaderRefs;
};

// Holds the state of a single run: the settings read from the recipe and the shader table that
// encoding builds up.
class Packer {
public:
    Packer(fs::path src, fs::path out) : src_(std::move(src)), out_(std::move(out)) {}
    BundlePacker::Result run();

private:
    std::vector<std::string> expand(const std::string& spec);
    void encode(Asset& a);
    TemplateNode node(const rapidjson::Value& v, const std::string& where, Asset& a,
                      const std::string& defName);
    void resolveRefs(const rapidjson::Value& root, TemplateNode& n, const rapidjson::Value& v,
                     const std::string& where, Asset& a, const std::vector<std::string>& paths);
    // Names the asset and records the dependency in one step. Without a text under "asset" the
    // name is empty, which no bundle owns, so the dependency step reports it.
    std::string assetRef(const rapidjson::Value& v, Asset& a) {
        std::string name = assetName(lower(str(v, "asset")));
        a.refs.push_back(name);
        return name;
    }

    fs::path src_, out_;
    // Used when the recipe gives no "extension"; the leading dot belongs to the value.
    std::string ext_ = ".assetbundle";
    std::string assetsFolder_ = "GameResources/";
    // Filled while shaders are encoded, so it is complete only after every bundle has been
    // encoded. Of two shaders with the same name the one encoded later counts.
    std::map<std::string, std::string> shaderNames_;  // shader name -> bundle
};

// Turns one recipe entry into sorted source-relative paths. A trailing '/' takes a whole folder
// tree, a '*' takes matching files of one folder, and anything else names a single file.
std::vector<std::string> Packer::expand(const std::string& spec) {
    std::vector<std::string> out;
    if (spec.empty()) throw PackError("empty file entry in the recipe");
    // A plain substring test, so a name such as "a..b" is refused too.
    if (spec.find("..") != std::string::npos || spec[0] == '/')
        throw PackError("file entry \"" + spec + "\" leaves the source folder");
    if (spec.back() == '/') {
        fs::path dir = src_ / spec;
        if (!fs::is_directory(dir)) throw PackError("folder \"" + spec + "\" not found");
        for (const auto& e : fs::recursive_directory_iterator(dir)) {
            if (e.is_regular_file()) out.push_back(fs::relative(e.path(), src_).generic_string());
        }
    } else if (spec.find('*') != std::string::npos) {
        size_t slash = spec.find_last_of('/');
        std::string folder = slash == std::string::npos ? "" : spec.substr(0, slash + 1);
        std::string pattern = slash == std::string::npos ? spec : spec.substr(slash + 1);
        fs::path dir = src_ / folder;
        if (fs::is_directory(dir)) {
            for (const auto& e : fs::directory_iterator(dir)) {
                if (e.is_regular_file() && matches(pattern, e.path().filename().string()))
                    out.push_back(folder + e.path().filename().string());
            }
        }
        // A pattern without a match is an error, so a typing mistake does not quietly shrink a
        // bundle. A folder entry, in contrast, may be empty.
        if (out.empty()) throw PackError("no file matches \"" + spec + "\"");
    } else {
        if (!fs::is_regular_file(src_ / spec)) throw PackError("file \"" + spec + "\" not found");
        out.push_back(spec);
    }
    // Directory iteration has no defined order; sorting makes the bundle contents the same on
    // every run.
    std::sort(out.begin(), out.end());
    return out;
}

// First pass over an object tree: names, layers, transforms and children. Components wait for
// resolveRefs, because they may point at any object of the tree, including ones that come later.
TemplateNode Packer::node(const rapidjson::Value& v, const std::string& where, Asset& a,
                          const std::string& defName) {
    if (!v.IsObject()) throw PackError(where + ": an object node must be a JSON object");
    TemplateNode n;
    n.name = str(v, "name", defName);
    n.layer = static_cast<int>(num(v, "layer", 0));
    if (n.layer < 0 || n.layer > 31) throw PackError(where + ": layer out of 0..31");
    // Only an explicit false switches the object off; a value that is not a bool counts as true.
    if (auto it = v.FindMember("active"); it != v.MemberEnd())
        n.active = it->value.IsBool() ? it->value.GetBool() : true;
    // Absent transform keys keep the values TemplateNode starts with.
    floats(v, "position", n.position, where);
    floats(v, "rotation", n.rotation, where);
    floats(v, "scale", n.scale, where);
    if (auto it = v.FindMember("children"); it != v.MemberEnd()) {
        if (!it->value.IsArray()) throw PackError(where + ": \"children\" must be an array");
        for (const auto& c : it->value.GetArray()) n.children.push_back(node(c, where, a, "Object"));
    }
    return n;
}

// Paths of every object in pre-order: "" for the root, then "child", "child/grandchild", ...
void collectPaths(const TemplateNode& n, const std::string& prefix, std::vector<std::string>& out,
                  bool root) {
    out.push_back(root ? "" : prefix);
    // The root's own name never enters a path. A root "Panel" with "Button" holding "Label" gives
    // "", "Button" and "Button/Label".
    for (const auto& c : n.children) collectPaths(c, root ? c.name : prefix + "/" + c.name, out, false);
}

// Second pass: reads the components and turns object paths into indices. `n` must be the node
// built from `v`, and `paths` must list its whole root in pre-order, since the position in that
// list is the index stored.
void Packer::resolveRefs(const rapidjson::Value& root, TemplateNode& n, const rapidjson::Value& v,
                         const std::string& where, Asset& a, const std::vector<std::string>& paths) {
    // Both "" and "." mean the root, index 0. When siblings share a name, the first one in
    // pre-order is found.
    auto indexOf = [&](const std::string& p) -> int32_t {
        std::string q = p == "." ? "" : p;
        for (size_t i = 0; i < paths.size(); ++i) {
            if (paths[i] == q) return static_cast<int32_t>(i);
        }
        throw PackError(where + ": reference \"" + p + "\" names no object of the template");
    };
    if (auto it = v.FindMember("components"); it != v.MemberEnd()) {
        if (!it->value.IsArray()) throw PackError(where + ": \"components\" must be an array");
        for (const auto& c : it->value.GetArray()) {
            TemplateNode::Component comp;
            comp.type = str(c, "type");
            // The text is empty for a non-object too, so past this check `c` is known to be an
            // object and its members can be walked.
            if (comp.type.empty()) throw PackError(where + ": a component without \"type\"");
            for (auto m = c.MemberBegin(); m != c.MemberEnd(); ++m) {
                std::string key(m->name.GetString(), m->name.GetStringLength());
                if (key == "type") continue;
                const auto& val = m->value;
                TemplateProperty p;
                p.name = key;
                // The order of these tests decides the stored type. 2 is an Int, while 2.0 and a
                // whole number beyond 32 bits such as 3000000000 fall through to Float.
                if (val.IsBool()) {
                    p.type = TemplatePropertyType::Bool;
                    p.b = val.GetBool();
                } else if (val.IsInt()) {
                    p.type = TemplatePropertyType::Int;
                    p.i = val.GetInt();
                } else if (val.IsNumber()) {
                    p.type = TemplatePropertyType::Float;
                    p.f = static_cast<float>(val.GetDouble());
                } else if (val.IsString()) {
                    p.type = TemplatePropertyType::String;
                    p.s = val.GetString();
                } else if (val.IsArray() && val.Size() >= 1 && val.Size() <= 4 && val[0].IsNumber()) {
                    // One to four elements starting with a number make a vector. Five numbers miss
                    // this branch and fail below as a list of texts.
                    p.type = TemplatePropertyType::Vector;
                    for (const auto& x : val.GetArray()) {
                        if (!x.IsNumber())
                            throw PackError(where + ": \"" + key + "\" mixes numbers and others");
                        p.v.push_back(static_cast<float>(x.GetDouble()));
                    }
                } else if (val.IsArray()) {
                    // An empty array also lands here and becomes an empty list of texts.
                    p.type = TemplatePropertyType::StringList;
                    for (const auto& x : val.GetArray()) {
                        if (!x.IsString())
                            throw PackError(where + ": \"" + key + "\" is not a list of texts");
                        p.strings.push_back(x.GetString());
                    }
                } else if (val.IsObject() && val.HasMember("ref")) {
                    p.type = TemplatePropertyType::ObjectRef;
                    // A value that is not a text, such as {"ref": null}, stores -1 for "no
                    // object", whereas {"ref": ""} is the root with index 0.
                    p.i = str(val, "ref").empty() && !val["ref"].IsString() ? -1 : indexOf(str(val, "ref"));
                } else if (val.IsObject() && val.HasMember("refs") && val["refs"].IsArray()) {
                    p.type = TemplatePropertyType::ObjectRefList;
                    for (const auto& x : val["refs"].GetArray()) {
                        if (!x.IsString()) throw PackError(where + ": \"refs\" needs object paths");
                        // A list has no form for "no object": each entry must be a text that names
                        // one.
                        p.refs.push_back(indexOf(x.GetString()));
                    }
                } else if (val.IsObject() && val.HasMember("assets") && val["assets"].IsArray()) {
                    // A list of asset references (a renderer's materials): asset names, each a
                    // dependency like a single reference.
                    p.type = TemplatePropertyType::StringList;
                    for (const auto& x : val["assets"].GetArray()) {
                        if (!x.IsString()) throw PackError(where + ": \"assets\" needs asset paths");
                        std::string name = assetName(lower(x.GetString()));
                        a.refs.push_back(name);
                        p.strings.push_back(std::move(name));
                    }
                } else if (val.IsObject() && val.HasMember("asset")) {
                    // Tested after "ref", "refs" and "assets", so an object that also carries a
                    // valid one of those keys is not read as an asset reference.
                    p.type = TemplatePropertyType::AssetRef;
                    p.s = assetRef(val, a);
                } else {
                    throw PackError(where + ": property \"" + key + "\" has a value of no known kind");
                }
                comp.properties.push_back(std::move(p));
            }
            // The rect transform is the object's transform kind: one at most.
            if (comp.type == "RectTransform") {
                for (const auto& other : n.components)
                    if (other.type == comp.type)
                        throw PackError(where + ": object \"" + n.name +
                                        "\" has two RectTransform components");
            }
            n.components.push_back(std::move(comp));
        }
    }
    if (auto it = v.FindMember("children"); it != v.MemberEnd()) {
        rapidjson::SizeType i = 0;
        // node() built n.children from this same array, in order, and has already checked that it
        // is one, so the counter pairs each child with its JSON.
        for (const auto& c : it->value.GetArray()) resolveRefs(root, n.children[i++], c, where, a, paths);
    }
}

// Sets the kind and payload by the file's ending and notes what the asset refers to. References
// are only collected here; whether some bundle holds them is checked after all assets are encoded.
void Packer::encode(Asset& a) {
    const fs::path file = src_ / a.path;
    const std::string bytes = readFile(file);
    std::string ext = lower(file.extension().string());
    // Keeps its upper and lower case; it is the default name for a prefab root, a shader or an
    // atlas tag.
    const std::string stem = file.stem().string();
    // Parsed on demand, so images, fonts and plain files are never read as JSON.
    auto doc = [&] { return parseJson(bytes, a.path); };
    if (ext == ".prefab" || ext == ".scene") {
        rapidjson::Document d = doc();
        std::vector<const rapidjson::Value*> sources;
        if (ext == ".prefab") {
            sources.push_back(&d);
        } else {
            if (!d.IsObject() || !d.HasMember("roots") || !d["roots"].IsArray())
                throw PackError(a.path + ": a scene needs \"roots\"");
            // These pointers lead into `d`, which therefore has to live until all roots are
            // resolved.
            for (const auto& r : d["roots"].GetArray()) sources.push_back(&r);
        }
        std::vector<TemplateNode> roots;
        std::vector<std::string> allPaths;
        size_t base = 0;
        for (const rapidjson::Value* s : sources) {
            // An unnamed prefab root takes the file's name, an unnamed scene root is called
            // "Object".
            roots.push_back(node(*s, a.path, a, ext == ".prefab" ? stem : "Object"));
            std::vector<std::string> paths;
            collectPaths(roots.back(), "", paths, true);
            // References stay within their own root; indices count over every root before it.
            resolveRefs(*s, roots.back(), *s, a.path, a, paths);
            // Moves a root's own indices to their place in the whole scene. If the first root has
            // 3 objects, index 1 within the second becomes 4.
            std::function<void(TemplateNode&)> shift = [&](TemplateNode& n) {
                for (auto& c : n.components) {
                    for (auto& p : c.properties) {
                        // -1 means "no object" and must stay -1. The type test also matters
                        // because plain Int properties use the same field.
                        if (p.type == TemplatePropertyType::ObjectRef && p.i >= 0)
                            p.i += static_cast<int32_t>(base);
                        for (auto& r : p.refs) r += static_cast<int32_t>(base);
                    }
                }
                for (auto& ch : n.children) shift(ch);
            };
            shift(roots.back());
            // Raised only after the shift, as a root must not count its own objects.
            base += paths.size();
            allPaths.insert(allPaths.end(), paths.begin(), paths.end());
        }
        a.kind = ext == ".prefab" ? AssetKind::Template : AssetKind::Scene;
        a.payload = AssetEncode::Template(roots);
    } else if (ext == SoundBankSource::kExtension) {
        // A bank description: packed as the bank file itself, a text asset of the bank's bytes.
        rapidjson::Document d = doc();
        std::string why;
        // The source module gives the reason without the file, so the path is put in front here.
        if (!SoundBankSource::encode(d, a.payload, &why)) throw PackError(a.path + ": " + why);
        a.kind = AssetKind::Text;
    } else if (ext == ".mesh") {
        rapidjson::Document d = doc();
        std::string why;
        if (!MeshSource::encode(d, stem, a.payload, &why)) throw PackError(a.path + ": " + why);
        a.kind = AssetKind::Mesh;
    } else if (ext == ".shader") {
        rapidjson::Document d = doc();
        std::vector<std::pair<std::string, uint8_t>> props;
        // These numbers go into the payload. The names are case-sensitive, a missing type counts
        // as "Float" and an unlisted one is an error.
        static const std::map<std::string, uint8_t> types = {{"Float", 1},  {"Range", 2},   {"Color", 3},
                                                             {"Vector", 4}, {"Texture", 5}, {"Int", 6}};
        if (d.IsObject() && d.HasMember("properties") && d["properties"].IsArray()) {
            for (const auto& p : d["properties"].GetArray()) {
                auto t = types.find(str(p, "type", "Float"));
                if (t == types.end()) throw PackError(a.path + ": unknown property type " + str(p, "type"));
                props.emplace_back(str(p, "name"), t->second);
            }
        }
        std::string name = str(d, "name", stem);
        a.kind = AssetKind::Shader;
        a.payload = AssetEncode::Shader(name, static_cast<int>(num(d, "renderQueue", 2000)), props);
        // Materials ask for a shader by this name, which need not resemble the file's path.
        shaderNames_[name] = a.bundle;
    } else if (ext == ".shadervariants") {
        rapidjson::Document d = doc();
        std::vector<std::pair<std::string, std::vector<std::string>>> vs;
        if (d.IsObject() && d.HasMember("variants") && d["variants"].IsArray()) {
            for (const auto& v : d["variants"].GetArray()) {
                std::vector<std::string> kws;
                if (v.HasMember("keywords") && v["keywords"].IsArray())
                    for (const auto& k : v["keywords"].GetArray())
                        if (k.IsString()) kws.push_back(k.GetString());
                vs.emplace_back(str(v, "shader"), kws);
                // Makes this asset's bundle depend on the bundle that holds the shader, if one
                // does.
                a.shaderRefs.push_back(str(v, "shader"));
            }
        }
        a.kind = AssetKind::ShaderVariants;
        a.payload = AssetEncode::ShaderVariants(vs);
    } else if (ext == ".mat") {
        rapidjson::Document d = doc();
        std::vector<AssetEncode::MaterialProperty> props;
        // Reads one group of the material. `type` is stored with each property and also decides
        // which of its fields is filled.
        auto group = [&](const char* key, uint8_t type) {
            if (!d.IsObject() || !d.HasMember(key) || !d[key].IsObject()) return;
            for (auto m = d[key].MemberBegin(); m != d[key].MemberEnd(); ++m) {
                AssetEncode::MaterialProperty p;
                p.name = m->name.GetString();
                p.type = type;
                const auto& v = m->value;
                // A value of the wrong kind is no error: the property is still added, with the
                // value MaterialProperty starts with.
                if (type == 1 && v.IsNumber()) p.values[0] = static_cast<float>(v.GetDouble());
                if (type == 2 && v.IsInt()) p.intValue = v.GetInt();
                if ((type == 3 || type == 4) && v.IsArray()) {
                    // At most four numbers are taken. A shorter list, such as three for a color,
                    // leaves the rest at its initial value.
                    for (rapidjson::SizeType i = 0; i < v.Size() && i < 4; ++i)
                        if (v[i].IsNumber()) p.values[i] = static_cast<float>(v[i].GetDouble());
                }
                if (type == 5) {
                    // A texture slot without an asset adds no dependency but still keeps its scale
                    // and offset.
                    if (v.IsObject() && v.HasMember("asset")) p.texture = assetRef(v, a);
                    float scale[2] = {1, 1}, offset[2] = {0, 0};
                    floats(v, "scale", scale, a.path);
                    floats(v, "offset", offset, a.path);
                    // Scale first, then offset: a slot that gives neither is stored as 1, 1, 0, 0.
                    p.scaleOffset[0] = scale[0];
                    p.scaleOffset[1] = scale[1];
                    p.scaleOffset[2] = offset[0];
                    p.scaleOffset[3] = offset[1];
                }
                props.push_back(std::move(p));
            }
        };
        group("floats", 1);
        group("ints", 2);
        group("colors", 3);
        group("vectors", 4);
        group("textures", 5);
        std::vector<std::string> kws;
        if (d.IsObject() && d.HasMember("keywords") && d["keywords"].IsArray())
            for (const auto& k : d["keywords"].GetArray())
                if (k.IsString()) kws.push_back(k.GetString());
        a.shaderRefs.push_back(str(d, "shader"));
        a.kind = AssetKind::Material;
        a.payload =
            AssetEncode::Material(str(d, "shader"), static_cast<int>(num(d, "renderQueue", -1)), props, kws);
    } else if (ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".tga") {
        a.kind = AssetKind::Texture;
        // The image goes in as the file's own bytes; no pixels are decoded here.
        a.payload = AssetEncode::TextureImage(bytes);
    } else if (ext == ".spriteatlas") {
        rapidjson::Document d = doc();
        std::vector<AssetEncode::SpriteRecord> sprites;
        if (d.IsObject() && d.HasMember("sprites") && d["sprites"].IsArray()) {
            for (const auto& s : d["sprites"].GetArray()) {
                AssetEncode::SpriteRecord r;
                r.name = str(s, "name");
                floats(s, "rect", r.rect, a.path);
                floats(s, "pivot", r.pivot, a.path);
                sprites.push_back(std::move(r));
            }
        }
        std::string texture;
        // The atlas names its texture by a plain path. Without one the stored name is empty and no
        // dependency arises.
        if (d.IsObject() && d.HasMember("texture") && d["texture"].IsString()) {
            texture = assetName(lower(d["texture"].GetString()));
            a.refs.push_back(texture);
        }
        a.kind = AssetKind::SpriteAtlas;
        a.payload = AssetEncode::SpriteAtlas(str(d, "tag", stem), texture, sprites);
    } else if (ext == ".ttf") {
        // The font file as it is; the engine checks it when the font loads.
        a.kind = AssetKind::Font;
        a.payload = bytes;
    } else if (ext == ".asset") {
        rapidjson::Document d = doc();
        // The text is empty for a non-object as well, so this one message covers both cases.
        if (!d.IsObject() || str(d, "type").empty())
            throw PackError(a.path + ": a data asset needs \"type\"");
        // Data that is left out becomes the text "null", so the payload always holds valid JSON.
        std::string data = d.HasMember("data") ? jsonText(d["data"]) : std::string("null");
        a.kind = AssetKind::Data;
        a.payload = AssetEncode::Data(str(d, "type"), data);
    } else {
        // An ending without a branch of its own is no error: the file is packed unchanged as text.
        a.kind = AssetKind::Text;
        a.payload = bytes;
    }
}

BundlePacker::Result Packer::run() {
    BundlePacker::Result result;
    const std::string recipeText = readFile(src_ / BundlePacker::kRecipe);
    rapidjson::Document recipe = parseJson(recipeText, BundlePacker::kRecipe);
    if (!recipe.IsObject() || !recipe.HasMember("bundles") || !recipe["bundles"].IsArray())
        throw PackError(std::string(BundlePacker::kRecipe) + ": needs a \"bundles\" array");
    ext_ = str(recipe, "extension", ext_);
    assetsFolder_ = str(recipe, "assetsFolder", assetsFolder_);
    // Compression is on unless the recipe says exactly false; a value of another kind leaves it
    // on.
    const bool compress =
        !recipe.HasMember("compress") || !recipe["compress"].IsBool() || recipe["compress"].GetBool();

    // The maps sort by name, so the recipe's order has to be kept separately.
    std::vector<std::string> order;
    std::map<std::string, std::vector<Asset>> bundles;
    std::map<std::string, std::set<std::string>> explicitDeps;
    std::map<std::string, std::string> owner;  // asset name -> bundle
    for (const auto& b : recipe["bundles"].GetArray()) {
        std::string name = lower(str(b, "name"));
        if (name.empty()) throw PackError("a bundle without \"name\"");
        // These two bundles are written by the packer itself at the end and would overwrite a
        // recipe bundle of the same name.
        if (name == "filelist" || name == "assetbundle")
            throw PackError("bundle name \"" + name + "\" is reserved");
        if (bundles.count(name)) throw PackError("bundle \"" + name + "\" is listed twice");
        order.push_back(name);
        // Map entries do not move when others are added, so this reference stays valid throughout
        // the loop.
        auto& assets = bundles[name];
        if (b.HasMember("dependencies") && b["dependencies"].IsArray())
            for (const auto& d : b["dependencies"].GetArray())
                if (d.IsString()) explicitDeps[name].insert(lower(d.GetString()));
        if (!b.HasMember("files") || !b["files"].IsArray())
            throw PackError("bundle \"" + name + "\" needs \"files\"");
        for (const auto& f : b["files"].GetArray()) {
            if (!f.IsString()) throw PackError("bundle \"" + name + "\": file entries are texts");
            for (const std::string& p : expand(f.GetString())) {
                Asset a;
                a.path = p;
                a.lowerPath = lower(publishedPath(p));
                a.bundle = name;
                std::string an = assetName(a.lowerPath);
                auto [it, fresh] = owner.emplace(an, name);
                if (!fresh)
                    throw PackError("\"" + publishedPath(p) + "\" is in bundle \"" + it->second +
                                    "\" and \"" + name + "\"" +
                                    (publishedPath(p) != p ? " (packed from \"" + p + "\")" : ""));
                assets.push_back(std::move(a));
            }
        }
    }
    // All bundles are encoded before any dependency is worked out, because a material may use a
    // shader from a bundle listed later.
    for (const std::string& name : order) {
        for (Asset& a : bundles[name]) encode(a);
    }
    // Direct dependencies: explicit ones, and the bundles of every asset and shader referred to.
    std::map<std::string, std::vector<std::string>> direct;
    for (const std::string& name : order) {
        std::set<std::string> deps = explicitDeps[name];
        // Only the explicit names need this check; those added below come from the owner and
        // shader tables.
        for (const std::string& d : deps)
            if (!bundles.count(d))
                throw PackError("bundle \"" + name + "\" depends on unknown bundle \"" + d + "\"");
        for (const Asset& a : bundles[name]) {
            for (const std::string& r : a.refs) {
                auto it = owner.find(r);
                // An asset that no bundle holds stops the packing, whereas an unknown shader name
                // below is simply passed over.
                if (it == owner.end())
                    throw PackError(a.path + ": refers to \"" + r + "\", which no bundle holds");
                deps.insert(it->second);
            }
            for (const std::string& s : a.shaderRefs) {
                if (auto it = shaderNames_.find(s); it != shaderNames_.end()) deps.insert(it->second);
            }
        }
        // Assets often refer to others in their own bundle; left in, that would look like a cycle
        // of length one.
        deps.erase(name);
        // In recipe order, so the manifest is the same on every run.
        for (const std::string& o : order)
            if (deps.count(o)) direct[name].push_back(o);
    }
    // Every dependency, transitive, each before the bundles that need it; a cycle is an error.
    std::map<std::string, std::vector<std::string>> all;
    for (const std::string& name : order) {
        // Started afresh for each bundle, so every list is complete by itself.
        std::vector<std::string> list, stack;
        std::set<std::string> done;
        // Depth-first walk that lists a bundle after everything it needs. If a needs b and b needs
        // c, the list for a is c, then b.
        std::function<void(const std::string&)> visit = [&](const std::string& b) {
            // The stack holds the path from the starting bundle to here, so meeting a name on it
            // again closes a cycle. The message starts at the first meeting: x to a to b to a
            // reports "a -> b -> a" without x.
            if (std::find(stack.begin(), stack.end(), b) != stack.end()) {
                std::string cycle;
                for (auto it = std::find(stack.begin(), stack.end(), b); it != stack.end(); ++it)
                    cycle += *it + " -> ";
                throw PackError("dependency cycle: " + cycle + b);
            }
            // A bundle reached along two ways is listed once, at its first place, which is already
            // ahead of both users.
            if (done.count(b)) return;
            stack.push_back(b);
            for (const std::string& d : direct[b]) visit(d);
            stack.pop_back();
            done.insert(b);
            // The starting bundle is not its own dependency.
            if (b != name) list.push_back(b + ext_);
        };
        visit(name);
        all[name] = std::move(list);
    }

    // The checks of the recipe and the sources have all run by now, so input they refuse leaves
    // the output folder untouched.
    fs::create_directories(out_ / "assetbundle");
    std::vector<std::shared_ptr<Saroq::FileDataInfo>> infos;
    // Writes one bundle and records it for assetslist.json. Hash and size come from the very bytes
    // written, so the two cannot disagree.
    auto emit = [&](const std::string& bundle, const BundleWriter& w) {
        const std::string rel = "assetbundle/" + bundle + ext_;
        const std::string bytes = w.build();
        writeFile(out_ / rel, bytes);
        auto info = std::make_shared<Saroq::FileDataInfo>();
        info->path = rel;
        info->md5 = Tool::MD5Hex(bytes);
        info->bLocal = true;
        info->size = static_cast<int64_t>(bytes.size());
        infos.push_back(info);
        result.bundleFiles.push_back(rel);
    };
    rapidjson::StringBuffer listBuf;
    rapidjson::Writer<rapidjson::StringBuffer> list(listBuf);
    list.StartArray();
    for (const std::string& name : order) {
        BundleWriter w;
        list.StartObject();
        list.Key("abName");
        list.String((name + ext_).c_str());
        list.Key("fileNames");
        list.StartArray();
        for (const Asset& a : bundles[name]) {
            // The bundle stores the asset under its prefixed name, while the file list shows the
            // path without the prefix. Both are filled in one loop and so keep the same order.
            w.add(assetName(a.lowerPath), a.kind, a.payload, compress);
            list.String(a.lowerPath.c_str());
            ++result.assetCount;
        }
        list.EndArray();
        list.EndObject();
        emit(name, w);
    }
    list.EndArray();
    // Read only after the outer array is closed; before that the text would not be complete JSON.
    const std::string fileList = listBuf.GetString();
    {
        BundleWriter w;
        // The list is itself packed as a text asset, so it covers the recipe's bundles but not
        // this one.
        w.add(assetName(lower(assetsFolder_ + "fileList.txt")), AssetKind::Text, fileList, compress);
        emit("filelist", w);
    }
    {
        // The manifest also names the two bundles made here, without dependencies. Entries carry
        // the extension, as the dependency lists do.
        std::vector<std::pair<std::string, std::vector<std::string>>> entries;
        for (const std::string& name : order) entries.emplace_back(name + ext_, all[name]);
        entries.emplace_back("filelist" + ext_, std::vector<std::string>{});
        entries.emplace_back("assetbundle" + ext_, std::vector<std::string>{});
        BundleWriter w;
        // Stored uncompressed, whatever the recipe says about compression.
        w.add("assetbundlemanifest", AssetKind::Manifest, AssetEncode::Manifest(entries), false);
        emit("assetbundle", w);
    }
    writeFile(out_ / "fileList.txt", fileList);
    // Has to follow the last emit, so that the list also covers the filelist and manifest bundles.
    // The loose files written here are not in it.
    writeFile(out_ / "assetslist.json", Saroq::FileListJson::WriteList(infos));
    Saroq::GameVersion v;
    // Without a "version" object the file is still written, with the values GameVersion starts
    // with; inside one, missing numbers become 0.
    if (recipe.HasMember("version") && recipe["version"].IsObject()) {
        const auto& vv = recipe["version"];
        v.Res = static_cast<int32_t>(num(vv, "Res", 0));
        v.App = static_cast<int32_t>(num(vv, "App", 0));
        v.Url = str(vv, "Url");
        v.LastestSoVer = static_cast<int32_t>(num(vv, "LastestSoVer", 0));
    }
    writeFile(out_ / "version.json", Saroq::FileListJson::WriteVersion(v));
    result.ok = true;
    return result;
}

}  // namespace

// Each call gets its own Packer, so no settings carry over. Catching std::exception also turns
// file system errors into an error text, not just the packer's own.
BundlePacker::Result BundlePacker::Pack(const std::string& sourceDir, const std::string& outputDir) {
    try {
        return Packer(sourceDir, outputDir).run();
    } catch (const std::exception& e) {
        Result r;
        r.error = e.what();
        return r;
    }
}
