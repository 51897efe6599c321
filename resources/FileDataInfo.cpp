/*
 * Converts version records and file lists between JSON text and structs, and keeps file entries in
 * a map that remembers insertion order. A parse runs ParseDocument over the whole text, then the
 * typed readers fetch each field through Member, and the finished local object is moved to the
 * caller only when every check passed. The writers emit the same key names the readers look up, so
 * a key renamed on one side must be renamed on the other.
 */
#include "resources/FileDataInfo.h"

#include "lua/LuaObject.h"

#include <rapidjson/document.h>
#include <rapidjson/encodedstream.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace Saroq {

// The patch runs in the constructor body, after the members got their defaults. Copies use the
// implicit copy constructor and do not come through here.
GameVersion::GameVersion() {
    if (s_patch.IsPatched(0)) [[unlikely]]
        s_patch.Call(0, this);
}

FileDataInfo::FileDataInfo() {
    if (s_patch.IsPatched(0)) [[unlikely]]
        s_patch.Call(0, this);
}

void FileInfoMap::Set(const std::string& path, FileDataInfoPtr info) {
    // Only a new key reports added, so each path stands in m_order once. Setting a, b, then a
    // again leaves the order a, b, with a holding the second info.
    auto [it, added] = m_entries.insert_or_assign(path, std::move(info));
    if (added) m_order.push_back(path);
}

// Null means no such path, but also a path stored with a null pointer; Contains tells the two
// apart.
FileDataInfoPtr FileInfoMap::Find(const std::string& path) const {
    auto it = m_entries.find(path);
    return it == m_entries.end() ? nullptr : it->second;
}

void FileInfoMap::Clear() {
    m_entries.clear();
    m_order.clear();
}

// Relies on Set and Clear changing both containers together: at() throws for an ordered path
// without an entry. The returned pointers share the map's objects, so editing one edits the map.
std::vector<FileDataInfoPtr> FileInfoMap::InOrder() const {
    std::vector<FileDataInfoPtr> out;
    out.reserve(m_order.size());
    for (const auto& p : m_order) out.push_back(m_entries.at(p));
    return out;
}

namespace {

using Value = rapidjson::Value;

// A member read the way a field-by-name reader does: a repeated key takes its last value, an
// absent or null member leaves the field at its default, any other type mismatch is an error.
const Value* Member(const Value& obj, const char* name) {
    const Value* found = nullptr;
    // No early exit, so the last of several equal keys wins. Lengths are compared first because a
    // JSON key may contain a zero character.
    for (auto it = obj.MemberBegin(); it != obj.MemberEnd(); ++it)
        if (it->name.GetStringLength() == std::char_traits<char>::length(name) &&
            std::char_traits<char>::compare(it->name.GetString(), name, it->name.GetStringLength()) == 0)
            found = &it->value;
    // Null is tested after the search: {"size":5,"size":null} counts as absent and does not fall
    // back to 5.
    return (found && found->IsNull()) ? nullptr : found;
}

bool ReadInt32(const Value& obj, const char* name, int32_t& out, std::string* error) {
    const Value* v = Member(obj, name);
    if (!v) return true;
    // Numbers written with a fraction or exponent are doubles to the parser, so 5.0 is refused, as
    // is 2147483648, one above the range.
    if (!v->IsInt()) {
        if (error) *error = std::string("\"") + name + "\" is not a 32-bit integer";
        return false;
    }
    out = v->GetInt();
    return true;
}

bool ReadInt64(const Value& obj, const char* name, int64_t& out, std::string* error) {
    const Value* v = Member(obj, name);
    if (!v) return true;
    if (!v->IsInt64()) {
        if (error) *error = std::string("\"") + name + "\" is not a 64-bit integer";
        return false;
    }
    out = v->GetInt64();
    return true;
}

bool ReadBool(const Value& obj, const char* name, bool& out, std::string* error) {
    const Value* v = Member(obj, name);
    if (!v) return true;
    if (!v->IsBool()) {
        if (error) *error = std::string("\"") + name + "\" is not a boolean";
        return false;
    }
    out = v->GetBool();
    return true;
}

// Strict UTF-8, as the parser checks raw text. An escape such as "\udc32" (a lone surrogate)
// passes the parser but decodes to bytes that are not UTF-8: a list holding it would be written
// back as one that no longer reads, so such text is refused here instead.
bool IsUtf8(const char* s, size_t n) {
    rapidjson::MemoryStream ms(s, n);
    rapidjson::StringBuffer sink;
    // Validate consumes one code point per call. A sequence cut off at the end reads zero bytes
    // from the exhausted stream and fails; empty text is valid.
    while (ms.Tell() < n) {
        if (!rapidjson::UTF8<>::Validate(ms, sink)) return false;
    }
    return true;
}

bool ReadString(const Value& obj, const char* name, std::string& out, std::string* error) {
    const Value* v = Member(obj, name);
    if (!v) return true;
    if (!v->IsString()) {
        if (error) *error = std::string("\"") + name + "\" is not a string";
        return false;
    }
    if (!IsUtf8(v->GetString(), v->GetStringLength())) {
        if (error) *error = std::string("\"") + name + "\" is not valid UTF-8 text";
        return false;
    }
    // Copied by length, so a zero character inside the text does not cut it short.
    out.assign(v->GetString(), v->GetStringLength());
    return true;
}

bool TrailingOnlySpace(std::string_view text, size_t from) {
    for (size_t i = from; i < text.size(); ++i)
        if (text[i] != ' ' && text[i] != '\t' && text[i] != '\r' && text[i] != '\n') return false;
    return true;
}

// The encoded stream skips a UTF-8 byte-order mark, and the memory stream stops at the view's
// length, so the text needs no terminating zero.
bool ParseDocument(std::string_view text, rapidjson::Document& doc, std::string* error) {
    rapidjson::MemoryStream ms(text.data(), text.size());
    rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> is(ms);
    doc.ParseStream<rapidjson::kParseStopWhenDoneFlag | rapidjson::kParseValidateEncodingFlag>(is);
    if (doc.HasParseError()) {
        if (error)
            *error = std::string(rapidjson::GetParseError_En(doc.GetParseError())) + " (offset " +
                     std::to_string(doc.GetErrorOffset()) + ")";
        return false;
    }
    // The stop flag ends parsing right after the first value, so the rest is checked here. For
    // "[1]x" the stream stands at 3, and the x there fails the parse.
    if (!TrailingOnlySpace(text, is.Tell())) {
        if (error) *error = "additional text after the JSON value (offset " + std::to_string(is.Tell()) + ")";
        return false;
    }
    return true;
}

}  // namespace

bool FileListJson::ParseVersion(std::string_view text, GameVersion& out, std::string* error) {
    rapidjson::Document doc;
    if (!ParseDocument(text, doc, error)) return false;
    if (!doc.IsObject()) {
        if (error) *error = "version record is not a JSON object";
        return false;
    }
    GameVersion v;
    // Evaluation stops at the first failing field, whose message is the one reported. Every field
    // is optional: "{}" succeeds and gives the defaults.
    if (!ReadInt32(doc, "Res", v.Res, error) || !ReadInt32(doc, "App", v.App, error) ||
        !ReadString(doc, "Url", v.Url, error) || !ReadInt32(doc, "LastestSoVer", v.LastestSoVer, error))
        return false;
    out = std::move(v);
    return true;
}

// All or nothing: one bad entry rejects the list and leaves out untouched. Repeated paths are kept
// as separate entries; the caller's map decides between them.
bool FileListJson::ParseList(std::string_view text, std::vector<FileDataInfoPtr>& out, std::string* error) {
    rapidjson::Document doc;
    if (!ParseDocument(text, doc, error)) return false;
    if (!doc.IsArray()) {
        if (error) *error = "file list is not a JSON array";
        return false;
    }
    std::vector<FileDataInfoPtr> entries;
    entries.reserve(doc.Size());
    for (rapidjson::SizeType i = 0; i < doc.Size(); ++i) {
        const Value& e = doc[i];
        if (!e.IsObject()) {
            if (error) *error = "file list entry " + std::to_string(i) + " is not an object";
            return false;
        }
        auto info = std::make_shared<FileDataInfo>();
        if (!ReadString(e, "path", info->path, error) || !ReadString(e, "md5", info->md5, error) ||
            !ReadBool(e, "bLocal", info->bLocal, error) || !ReadInt64(e, "size", info->size, error) ||
            !ReadBool(e, "bMainAsset", info->bMainAsset, error))
            return false;
        // ReadString accepts a missing member, so the one required key needs its own test. An
        // empty string still passes.
        if (!Member(e, "path")) {
            if (error) *error = "file list entry " + std::to_string(i) + " has no path";
            return false;
        }
        entries.push_back(std::move(info));
    }
    out = std::move(entries);
    return true;
}

// Entries must not be null, since each is dereferenced. Their order in the vector is the order in
// the text, and an empty vector gives "[]".
std::string FileListJson::WriteList(const std::vector<FileDataInfoPtr>& entries) {
    rapidjson::StringBuffer buf;
    rapidjson::Writer<rapidjson::StringBuffer> w(buf);
    w.StartArray();
    for (const auto& e : entries) {
        w.StartObject();
        w.Key("path");
        w.String(e->path.data(), static_cast<rapidjson::SizeType>(e->path.size()));
        w.Key("md5");
        w.String(e->md5.data(), static_cast<rapidjson::SizeType>(e->md5.size()));
        w.Key("bLocal");
        w.Bool(e->bLocal);
        w.Key("size");
        w.Int64(e->size);
        w.Key("bMainAsset");
        w.Bool(e->bMainAsset);
        w.EndObject();
    }
    w.EndArray();
    return std::string(buf.GetString(), buf.GetSize());
}

std::string FileListJson::WriteVersion(const GameVersion& v) {
    rapidjson::StringBuffer buf;
    rapidjson::Writer<rapidjson::StringBuffer> w(buf);
    w.StartObject();
    w.Key("Res");
    w.Int(v.Res);
    w.Key("App");
    w.Int(v.App);
    w.Key("Url");
    w.String(v.Url.data(), static_cast<rapidjson::SizeType>(v.Url.size()));
    w.Key("LastestSoVer");
    w.Int(v.LastestSoVer);
    w.EndObject();
    return std::string(buf.GetString(), buf.GetSize());
}

}  // namespace Saroq
