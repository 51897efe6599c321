/*
 * Exposes the core helper classes to Lua, one function per group of classes, with lambdas wherever
 * a C++ signature does not fit script values. ToBytes copies a byte argument in, ToText copies a
 * result out, and the optional results unwrapped here become empty text or an empty list. Objects
 * made by a New function are handed over as unique_ptr. Register adds Bind to the environment
 * initialisers one time; Bind then fills the environment it is given and finishes with the
 * game-data records of DataConfigBindings. Apart from the flag in Register, the functions here
 * keep no state of their own.
 */
#include "core/CoreHelperBindings.h"

#include <memory>
#include <string>

#include "core/AES.h"
#include "core/CryptoHelper.h"
#include "core/DataConfigBindings.h"
#include "core/InstanceManager.h"
#include "core/SaroqTools.h"
#include "core/TextEncoding.h"
#include "core/Tool.h"
#include "core/TrieFilter.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "lua/LuaClass.h"
#include "model_runtime/CVornManager.h"

namespace {

// The 3D form of an overloaded geometry helper takes vectors with a z component; both kinds are
// plain tables in scripts, so the z field tells them apart.
struct SpatialVector {
    // Wraps a Vector3 in a type of its own so that LuaStack can be specialised with a stricter
    // test, leaving the conversion of ordinary Vector3 arguments as it is.
    Vector3 v;
};

}  // namespace

// Stands at global scope, between the two unnamed namespaces, because a specialisation must be
// declared in a namespace that encloses the primary template. It must also come before BindTool,
// whose overloads use it.
template <>
struct LuaStack<SpatialVector> {
    static void Push(lua_State* L, const SpatialVector& s) { LuaStack<Vector3>::Push(L, s.v); }
    static SpatialVector Get(lua_State* L, int idx) { return {LuaStack<Vector3>::Get(L, idx)}; }
    // Tells whether a stack value suits the 3D form without converting it. {x=1, y=2, z=0} passes,
    // since z only has to be present, while {x=1, y=2} fails and is left for the Vector2 form.
    static bool Is(lua_State* L, int idx) {
        // Tested first, as a field lookup on a value that is not a table could raise a Lua error.
        if (lua_type(L, idx) != LUA_TTABLE) return false;
        const bool hasZ = LuaDetail::GetField(L, idx, "z") != LUA_TNIL;
        // Takes off the value that the lookup pushed, so the test leaves the stack as it found it;
        // the type was noted before, so nothing is lost.
        lua_pop(L, 1);
        return hasZ;
    }
};

namespace {

using Bytes = std::vector<uint8_t>;

// Copies by range, not up to a terminator, so zero bytes inside the text survive; empty text gives
// an empty array.
Bytes ToBytes(const std::string& s) {
    return Bytes(s.begin(), s.end());
}
// The reverse of ToBytes: the bytes are copied unchanged, so the result may be binary content and
// need not be valid UTF-8.
std::string ToText(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

// Members whose signature already suits a script are bound by address. The lambdas fix the
// parameter types, pick one overload by its arguments or turn byte arrays into text and back.
void BindTool(LuaEnv& env) {
    LuaClass<CustomHLPart>(env, "CustomHLPart")
        .Field("HighPart", &CustomHLPart::HighPart)
        .Field("LowPart", &CustomHLPart::LowPart);

    LuaClass<Tool>(env, "Tool")
        .StaticField("PRECISION", &Tool::PRECISION)
        .StaticField("m_startTimeMills", &Tool::m_startTimeMills)
        .StaticProperty("GSize", [] { return Tool::GSize; })
        .StaticProperty("MSize", [] { return Tool::MSize; })
        .Static("InitStartTimeMillis", &Tool::InitStartTimeMillis)
        .Static("UpdateCurrentTimeMillis", &Tool::UpdateCurrentTimeMillis)
        .Static("currentTimeMillis", &Tool::currentTimeMillis)
        .Static("GetMillisTime", &Tool::GetMillisTime)
        .Static("GetMD5HashFromFile", &Tool::GetMD5HashFromFile)
        .Static("GetFileMD5Info", &Tool::GetFileMD5Info)
        .Static("TryUTF8ToGB2312", [](const std::string& s) { return Tool::TryUTF8ToGB2312(s); })
        .Static("TryGB2312ToUTF8", [](const std::string& s) { return Tool::TryGB2312ToUTF8(s); })
        .Static("IsNullOrEmpty", [](const std::string& s) { return Tool::IsNullOrEmpty(s); })
        .Static("StringStartWith",
                [](const std::string& a, const std::string& b) { return Tool::StringStartWith(a, b); })
        .Static("StringEndsWith",
                [](const std::string& a, const std::string& b) { return Tool::StringEndsWith(a, b); })
        .Static("SizeFormatNum2String", &Tool::SizeFormatNum2String)
        .Static("Zip", [](const std::string& s) { return ToText(Tool::Zip(ToBytes(s))); })
        // nil is not a byte array here: a failed pack answers the empty text.
        .Static("ZipWithMP",
                [](const std::string& s) {
                    auto z = Tool::ZipWithMP(ToBytes(s));
                    return z ? ToText(*z) : std::string();
                })
        .Static("UnZipCompression",
                [](const std::string& s, int32_t offset, int32_t length) {
                    return ToText(Tool::UnZipCompression(ToBytes(s), offset, length));
                })
        .Static("DecompressBytes",
                [](const std::string& s, int32_t headerSize) {
                    return ToText(Tool::DecompressBytes(ToBytes(s), headerSize));
                })
        .Static("EncryptionData",
                [](const std::string& s) { return ToText(Tool::EncryptionData(ToBytes(s))); })
        .Static("DecryptionData",
                [](const std::string& s) { return ToText(Tool::DecryptionData(ToBytes(s))); })
        .Static("ComputeHeroSkinID", &Tool::ComputeHeroSkinID)
        .Static("IsHero", &Tool::IsHero)
        .Static("IsSkin", &Tool::IsSkin)
        .Static("GetColor", &Tool::GetColor)
        .Static("Angle", &Tool::Angle)
        .Static("Rotate", LuaOverloads([](SpatialVector source, SpatialVector axis,
                                          float angle) { return Tool::Rotate(source.v, axis.v, angle); },
                                       [](const Vector2& source, const Vector2& axis, float angle) {
                                           return Tool::Rotate(source, axis, angle);
                                       }))
        // Matrices travel by value: the filled matrix is the result (the argument is overwritten
        // whole, so its content never matters).
        .Static("kmMat4RotationAxisAngle",
                [](Matrix4x4 pOut, const Vector3& axis, float radians) {
                    return Tool::kmMat4RotationAxisAngle(pOut, axis, radians);
                })
        .Static("VxM", [](const Vector3& dst, const Matrix4x4& mat) { return Tool::VxM(dst, mat); })
        .Static("Script_Util_HighLowValue", [](uint32_t v) { return &Tool::Script_Util_HighLowValue(v); })
        .Static("GetStreamingAssetsPath", &Tool::GetStreamingAssetsPath)
        .Static("GetAssertSavePath", &Tool::GetAssertSavePath)
        .Static("GetPersistentDataPath", &Tool::GetPersistentDataPath)
        // Scene helpers: they take engine objects, which scripts hold once those classes are bound.
        .Static("GetGlobalToLocalScaleFactor",
                [](Transform* t) { return Tool::GetGlobalToLocalScaleFactor(t); })
        .Static("Identity", [](Transform* t) { Tool::Identity(t); })
        .Static("IdentityPosition", [](Transform* t) { Tool::IdentityPosition(t); })
        .Static("DestroyGameObject", [](SceneObject* o) { Tool::DestroyGameObject(o); })
        .Static("DestroyChildren", [](Transform* t) { Tool::DestroyChildren(t); })
        .Static("ChangeLayer", [](SceneObject* o, int layer) { Tool::ChangeLayer(o, layer); })
        .Static("GetAnimateTimes",
                [](CVornManager* m, const std::string& name) { return Tool::GetAnimateTimes(m, name); })
        .Static("IsPointerOverGameObject",
                LuaOverloads(
                    [] { return Tool::IsPointerOverGameObject(); },
                    [](const Vector3& mousePosition) { return Tool::IsPointerOverGameObject(mousePosition); },
                    [](float sx, float sy, int32_t layerMask) {
                        // The three forms differ in argument count, 0, 1 or 3, so the count alone
                        // settles which one is meant.
                        return Tool::IsPointerOverGameObject(sx, sy, layerMask);
                    }));
}

void BindSaroqTools(LuaEnv& env) {
    LuaClass<SaroqTools>(env, "SaroqTools")
        .Static("CreateFile",
                [](const std::string& text, const std::string& path, const std::string& encoding) {
                    // Empty text stands for no encoding and is passed as a null pointer. Otherwise
                    // c_str() points into the argument, which outlives the call.
                    SaroqTools::CreateFile(text, path, encoding.empty() ? nullptr : encoding.c_str());
                })
        .Static("CreateDirectory", &SaroqTools::CreateDirectory)
        .Static("CopyDirectory", &SaroqTools::CopyDirectory)
        .Static("SafeReadAllBytes",
                [](const std::string& path) {
                    auto b = SaroqTools::SafeReadAllBytes(path);
                    // An absent result and a file of zero bytes both arrive in the script as empty
                    // text, so a script cannot tell them apart from the value.
                    return b ? ToText(*b) : std::string();
                })
        .Static("EcodingByte2String",
                [](const std::string& bytes, const std::string& name) {
                    return SaroqTools::EcodingByte2String(std::string_view(bytes), name);
                })
        .Static("UTF8ToGB2312", [](const std::string& s) { return SaroqTools::UTF8ToGB2312(s).value_or(""); })
        .Static("GetAllFile",
                [](const std::string& dir) {
                    return SaroqTools::GetAllFile(dir).value_or(std::vector<std::string>{});
                })
        .Static("FullPathToAssetsPath", &SaroqTools::FullPathToAssetsPath);
}

void BindTrieFilter(LuaEnv& env) {
    LuaClass<TrieFilter>(env, "TrieFilter")
        .Static("New", [] { return std::make_unique<TrieFilter>(); })
        .Method("AddKey", [](TrieFilter& f, const std::string& key, int index) { f.AddKey(key, index); })
        .Method("HasMaskWord", [](TrieFilter& f, const std::string& text) { return f.HasMaskWord(text); })
        .Method("FindOne",
                [](TrieFilter& f, const std::string& text, int& index) { return f.FindOne(text, index); })
        .Method("FindOneIndex", [](TrieFilter& f, const std::string& text) { return f.FindOneIndex(text); })
        .Method("FindAll",
                [](TrieFilter& f, const std::string& text) {
                    // The matches are gathered into a list of their own before returning, so
                    // nothing handed to the script still refers to the search, the filter or the
                    // text.
                    std::vector<std::string> all;
                    for (std::string m : f.FindAll(text)) all.push_back(std::move(m));
                    return all;
                })
        .Method("FindAllIndex",
                [](TrieFilter& f, const std::string& text) {
                    std::vector<int> all;
                    for (int i : f.FindAllIndex(text)) all.push_back(i);
                    return all;
                })
        // The mask character is given as a one-character text (its first UTF-16 code unit).
        .Method("Replace", [](TrieFilter& f, const std::string& text, const std::string& c) {
            std::u16string u = TextEncoding::Utf8ToUtf16(c);
            // Empty text falls back to '*', which keeps the null terminator from being used as the
            // mask; for "#x" only '#' is used.
            return f.Replace(text, u.empty() ? u'*' : u[0]);
        });
}

void BindInstanceManager(LuaEnv& env) {
    // _clonename and _poolname are bound by member pointer and so stay open to change from a
    // script after creation, while WaitingCount is given a getter only.
    LuaClass<InstanceManager>(env, "InstanceManager")
        .Static("New", [](const std::string& clone,
                          const std::string& pool) { return std::make_unique<InstanceManager>(clone, pool); })
        .Method("GetInstance", &InstanceManager::GetInstance)
        .Method("DelInstance", &InstanceManager::DelInstance)
        .Field("_clonename", &InstanceManager::_clonename)
        .Field("_poolname", &InstanceManager::_poolname)
        .Property("WaitingCount", &InstanceManager::WaitingCount);
}

void BindCiphers(LuaEnv& env) {
    using CH = CryptoHelper;
    // _IV and _KEY are read-only because they just hold the text: writing them would not load the
    // cipher, whereas SetIV and SetKey parse the text as well. _enable may be written, and while
    // it is false Encrypt and Decrypt hand back their input.
    LuaClass<CH>(env, "CryptoHelper")
        .Static("New", [](CH::CryptoMethod m, CH::HeaderType h, const std::string& iv,
                          const std::string& key) { return std::make_unique<CH>(m, h, iv, key); })
        .Field("_enable", &CH::_enable)
        .ReadOnlyField("_IV", &CH::_IV)
        .ReadOnlyField("_KEY", &CH::_KEY)
        .Method("Set", [](CH& c, CH::CryptoMethod m, CH::HeaderType h, const std::string& iv,
                          const std::string& key) { c.Set(m, h, iv, key); })
        .Method("SetCryptoMethod", &CH::SetCryptoMethod)
        .Method("SetIV", [](CH& c, const std::string& s) { c.SetIV(s); })
        .Method("SetKey", [](CH& c, const std::string& s) { c.SetKey(s); })
        .Static("ParseHexString", [](const std::string& s) { return ToText(CH::ParseHexString(s)); })
        .Method("Encrypt",
                [](CH& c, const std::string& data, int32_t offset, int32_t count, bool writeHeader) {
                    // offset and count are counted in bytes from 0, unlike Lua string positions,
                    // which start at 1: on "abcdef", offset 2 and count 3 pick "cde".
                    return ToText(c.Encrypt(ToBytes(data), offset, count, writeHeader));
                })
        .Method("Decrypt", [](CH& c, const std::string& data, int32_t offset, int32_t count) {
            // Expects one length field in front of the blocks. Text made with writeHeader has two,
            // so the script skips the first: with SHORT headers and 36 bytes in all, it passes
            // offset 2 and count 34.
            return ToText(c.Decrypt(ToBytes(data), offset, count));
        });
    LuaEnum<CH::CryptoMethod>(env, "CryptoHelper.CryptoMethod")
        .Value("AES", CH::CryptoMethod::AES)
        .Value("DES", CH::CryptoMethod::DES);
    // The enumerator values double as header widths in bytes, since CryptoHelper::Set casts them
    // to _headerOffset.
    LuaEnum<CH::HeaderType>(env, "CryptoHelper.HeaderType")
        .Value("SHORT", CH::HeaderType::SHORT)
        .Value("INT", CH::HeaderType::INT);
    LuaClass<AES>(env, "AES")
        .Static("Init", &AES::Init)
        .Static("AESEncrypt", [](const std::string& s) { return AES::AESEncrypt(std::string_view(s)); })
        .Static("AESDecrypt", [](const std::string& s) { return AES::AESDecrypt(std::string_view(s)); });
}

}  // namespace

namespace CoreHelperBindings {

// Holds no state between calls, so it can be run for several environments in turn. A new group of
// bindings has to be called from here to reach the scripts.
void Bind(LuaEnv& env) {
    BindTool(env);
    BindSaroqTools(env);
    BindTrieFilter(env);
    BindInstanceManager(env);
    BindCiphers(env);
    DataConfigBindings::Bind(env);
}

void Register() {
    // Remembers across calls that the initialiser is in place; a second entry would bind the
    // classes twice in each environment. The flag is a plain bool, so calls must not overlap on
    // two threads.
    static bool done = false;
    if (done) return;
    done = true;
    LuaEnv::AddInitialiser([](LuaEnv& env) { Bind(env); });
}

}  // namespace CoreHelperBindings
