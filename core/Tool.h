#pragma once
// Small shared operations: the frame's epoch-millisecond stamp and the live clock, JSON and
// protocol-buffers conversion, raw deflate, file digests, GB2312 text, the script scrambler, hero
// and skin id rules, colours, a few vector and transform operations, hit tests and list look-ups.
#include <google/protobuf/message_lite.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/JsonCodec.h"
#include "core/Logger.h"
#include "engine/Color.h"
#include "engine/Matrix4x4.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"
#include "net/ProjectModel.h"

class Object;
class SceneObject;
class Transform;
class CVornManager;

// Text encodings the conversions of Tool take.
enum class ToolEncoding { UTF8, GB2312, ASCII, Unicode /* UTF-16 little-endian */ };

enum class StringComparison { Ordinal, OrdinalIgnoreCase };

struct CustomHLPart {
    uint16_t HighPart = 0;
    uint16_t LowPart = 0;
};

class Tool {
public:
    using Bytes = std::vector<uint8_t>;

    static inline float PRECISION = 0.000001f;
    // 100-nanosecond ticks from 0001-01-01 to 1970-01-01 UTC: the epoch base of both clocks.
    static constexpr int64_t Jan1st1970Ms = 621355968000000000LL;
    // The frame stamp: milliseconds since 1970-01-01 UTC, renewed by the frame hub.
    static inline int64_t m_startTimeMills = 0;
    static constexpr int64_t GSize = 1073741824;
    static constexpr int64_t MSize = 1048576;

    // --- Clocks
    static void InitStartTimeMillis() { m_startTimeMills = GetMillisTime(); }
    static void UpdateCurrentTimeMillis(int64_t time) { m_startTimeMills += time; }
    static int64_t currentTimeMillis() { return m_startTimeMills; }
    // A fresh reading of the epoch-millisecond clock; the stamp is not touched.
    static int64_t GetMillisTime();

    // --- Paths
    // The engine's streaming-assets folder + "/" (both names answer the same).
    static std::string GetStreamingAssetsPath();
    static std::string GetAssertSavePath() { return GetStreamingAssetsPath(); }
    // The engine's persistent data folder, without a trailing "/".
    static std::string GetPersistentDataPath();

    // --- Text and digests
    // Lowercase hex MD5 of the whole file; throws std::runtime_error
    // "GetMD5HashFromFile() fail,error:" + reason on any failure.
    static std::string GetMD5HashFromFile(const std::string& fileName);
    static void GetFileMD5Info(const std::string& fileName, bool& bOk, std::string& strmd5);
    static std::string MD5Hex(std::string_view bytes);
    static std::string GetStringR(std::string_view text, ToolEncoding encoding);
    static std::string GetStringR(const Bytes& bytes, ToolEncoding encoding);
    // Round trips through the GB2312 code page: characters it cannot hold become "?".
    static std::string TryUTF8ToGB2312(std::string_view str);
    static std::string TryGB2312ToUTF8(std::string_view str);
    static bool Contains(std::string_view source, std::string_view dest, StringComparison comparison);
    static bool IsNullOrEmpty(std::string_view data) {
        return data.empty() || data == "null" || data == "NULL";
    }
    static bool StringStartWith(std::string_view str, std::string_view par);
    static bool StringEndsWith(std::string_view str, std::string_view par);
    static std::string SizeFormatNum2String(int64_t size);
    static void WriteLogToFile(std::string_view) {}
    static void CloseLogToFile() {}

    // --- Raw deflate (RFC 1951, no zlib or gzip header)
    // Inflate from headerSize to the end; throw std::runtime_error on a malformed stream.
    static Bytes DecompressBytes(const Bytes& sourceByte, int32_t headerSize);
    // The same (the stream form of the old interface works on whole buffers here).
    static Bytes DecompressStream(const Bytes& sourceStream, int32_t headerSize) {
        return DecompressBytes(sourceStream, headerSize);
    }
    // Inflates from offset to the end in pieces of at most `length` bytes; input unchanged on failure.
    static Bytes UnZipCompression(const Bytes& byteArray, int32_t offset, int32_t length);
    static Bytes Zip(const Bytes& byteArray);
    // "MP:" then the deflate stream; nullopt on failure.
    static std::optional<Bytes> ZipWithMP(const Bytes& byteArray);

    // --- Protocol buffers (proto2)
    // Throws std::runtime_error when the record cannot be encoded (missing required fields).
    static Bytes ProtoBuf_Serializer(const google::protobuf::MessageLite& data);
    // Null for null data; throws std::runtime_error when the bytes do not decode as T.
    template <class T>
    static std::unique_ptr<T> ProtoBuf_Deserialize(const uint8_t* data, size_t size) {
        if (!data) return nullptr;
        auto rec = std::make_unique<T>();
        // Every record goes through the one model, which holds the decoding rules.
        if (!typeModel().Parse(*rec, data, size))
            throw std::runtime_error("ProtoBuf_Deserialize: bytes do not decode as " + rec->GetTypeName());
        return rec;
    }
    template <class T>
    static std::unique_ptr<T> ProtoBuf_Deserialize(const Bytes* data) {
        // An empty array is present bytes (an empty record), even where its data() is null.
        return data ? ProtoBuf_Deserialize<T>(data->empty() ? EmptyBytes() : data->data(), data->size())
                    : nullptr;
    }
    static const uint8_t* EmptyBytes() {
        static const uint8_t none = 0;
        return &none;
    }
    // The one precompiled model, created on first use.
    static const ProjectModel& typeModel() { return ProjectModel::Instance(); }
    // Never throws: any failure gives a new empty record.
    template <class T>
    static std::unique_ptr<T> TryProtoBuf_Deserialize(const uint8_t* data, size_t size) {
        try {
            if (auto rec = ProtoBuf_Deserialize<T>(data, size)) return rec;
        } catch (...) {
        }
        return std::make_unique<T>();
    }
    template <class T>
    static std::unique_ptr<T> TryProtoBuf_Deserialize(const Bytes* data) {
        return data ? TryProtoBuf_Deserialize<T>(data->empty() ? EmptyBytes() : data->data(), data->size())
                    : std::make_unique<T>();
    }

    // --- JSON
    template <class T>
    static bool TrySerializeObjectToJson(const T* value, std::string& content) {
        content.clear();
        if (!value) return false;
        try {
            content = Json::ToJson(*value);
            return true;
        } catch (const std::exception& e) {
            JsonError("obj to json error:", e.what());
            content.clear();
            return false;
        }
    }
    template <class T>
    static bool TrySerializeObjectToJson(const T& value, std::string& content) {
        return TrySerializeObjectToJson(&value, content);
    }
    // False for empty text; a malformed text or a value of the wrong kind logs
    // "json to obj error:" + the reason and gives false with `obj` reset.
    template <class T>
    static bool TryJsonToDeserializeObject(std::string_view value, std::optional<T>& obj) {
        obj.reset();
        if (value.empty()) return false;
        std::string error;
        try {
            T parsed{};
            if (Json::Read(value, parsed, error)) {
                obj.emplace(std::move(parsed));
                return true;
            }
        } catch (const std::exception& e) {
            error = e.what();
        }
        JsonError("json to obj error:", error);
        return false;
    }

    // --- Script scrambler
    // Scripts stored scrambled begin with the marker "NP:" (4E 50 3A); the key is
    // CoreSettings::ScriptScrambleKey().
    static Bytes EncryptionData(const Bytes& sourceData);
    static Bytes DecryptionData(const Bytes& sourceData);
    static bool IsScrambled(const uint8_t* data, size_t size);

    // --- Ids and colours
    static void ComputeHeroSkinID(int32_t id, int32_t& heroid, int32_t& skinid);
    static bool IsHero(int32_t id) { return static_cast<uint16_t>((id & 0xFFFF) - 13) < 288; }
    static bool IsSkin(int32_t id) { return (id & 0xFFFF) > 60000; }
    static Color GetColor(uint32_t uColor, bool covAlpha);
    static CustomHLPart& Script_Util_HighLowValue(uint32_t uval);

    // --- Geometry
    static Vector3 Rotate(const Vector3& source, const Vector3& axis, float angle);
    static Vector2 Rotate(const Vector2& source, const Vector2& axis, float angle);
    static float Angle(const Vector2& source, const Vector2& dest);
    static Matrix4x4& kmMat4RotationAxisAngle(Matrix4x4& pOut, const Vector3& axis, float radians);
    static Vector3 VxM(const Vector3& dst, const Matrix4x4& mat);

    // --- Scene
    static Vector3 GetGlobalToLocalScaleFactor(const Transform* t);
    static void Identity(Transform* transform);
    static void IdentityPosition(Transform* transform);
    static void DestroyGameObject(SceneObject* object);
    static void DestroyGameObject(Object* object);
    static void DestroyChildren(Transform* transform);
    static void ChangeLayer(SceneObject* object, int layer);
    static int32_t GetAnimateTimes(CVornManager* model, std::string_view animatename);
    // Whether the pointer is over the interface: false without a current event system.
    // layerMask -1 counts any graphic hit; otherwise a hit counts when its object's layer bit is in
    // the mask, the bit taken as a signed 32-bit value that must be above 0 (layer 31 never counts).
    static bool IsPointerOverGameObject(float sx, float sy, int32_t layerMask);
    // True when the current event system has a selected object.
    static bool IsPointerOverGameObject();
    static bool IsPointerOverGameObject(const Vector3& mousePosition);

    // --- Lists
    template <class T>
    static bool GetElementOfList(const std::vector<T>* list, int32_t idx, T& value) {
        if (list && idx >= 0 && static_cast<size_t>(idx) < list->size()) {
            value = (*list)[static_cast<size_t>(idx)];
            return true;
        }
        value = T{};
        return false;
    }
    template <class T>
    static bool HasElementOfList(const std::vector<T>* list, const T& value) {
        if (!list) return false;
        for (const T& e : *list)
            if (e == value) return true;
        return false;
    }

private:
    static void JsonError(const char* prefix, std::string_view reason);
};
