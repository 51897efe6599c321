#pragma once
// Typed JSON reading and writing over RapidJSON for plain records.
//
// A record lists its fields once, in declaration order:
//
//     struct BaseABInt {
//         int a = 0;
//         int b = 0;
//         static constexpr auto JsonFields() { return std::make_tuple(JSON_FIELD(BaseABInt, a), ...); }
//     };
//
// Reading streams the text through RapidJSON's SAX reader straight into the records (no DOM):
// keys that are missing keep the field's creation value, unknown keys are skipped, a repeated key
// takes the last value, and a value of the wrong kind fails the whole read with a message.
// Writing emits the fields in declaration order, compact.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

namespace Json {

// ---------------------------------------------------------------------------------------------
// Field declarations.

template <auto Member>
struct Field {
    static constexpr auto member = Member;
    const char* name;
};

#define JSON_FIELD(Class, member)   \
    ::Json::Field<&Class::member> { \
#member                     \
    }

template <class T>
concept Record = requires {
    T::JsonFields();
};

// ---------------------------------------------------------------------------------------------
// Reading: type-erased operations per C++ type, driven by one SAX handler.

struct Scalar {
    enum Kind { Null, Bool, Int, Uint, Int64, Uint64, Double, String } kind;
    bool b = false;
    int64_t i = 0;   // Int and Int64
    uint64_t u = 0;  // Uint and Uint64
    double d = 0;    // Double
    std::string_view s;
};

class ReadContext;
struct TypeOps;

// One key of a record: where the member lives and how to read it.
struct FieldEntry {
    std::string_view name;
    ptrdiff_t offset;  // of the member within the record (plain classes, no virtual bases)
    const TypeOps* ops;
};

struct TypeOps {
    const char* typeName;
    // A scalar arrives for a target of this type.
    bool (*scalar)(void* target, const Scalar& s, ReadContext& ctx);
    // An object or array starts for a target of this type. Returns the object the new frame
    // holds (the target itself, or the inner value of an optional) and its ops, or null to fail.
    void* (*start)(void* target, bool isObject, const TypeOps** frameOps, ReadContext& ctx);
    // Records: the fields, looked up by key.
    const std::vector<FieldEntry>* (*fields)();
    // Arrays: appends one element and returns it with its ops.
    void* (*element)(void* container, const TypeOps** elemOps);
};

class ReadContext {
public:
    bool Fail(std::string message);
    bool TypeError(const char* typeName, const Scalar& s);
    const std::string& Error() const { return error_; }
    std::string_view lastKey;

private:
    std::string error_;
};

template <class T>
struct OpsOf;  // specialised below; OpsOf<T>::ops is the TypeOps of T

// Parses `text` into `root` with `ops`. Returns false with a message on malformed text or a value
// of the wrong kind; `root` is then partly filled and should be discarded.
bool ReadInto(std::string_view text, void* root, const TypeOps* ops, std::string& error);

template <class T>
bool Read(std::string_view text, T& out, std::string& error) {
    return ReadInto(text, &out, &OpsOf<T>::ops, error);
}

namespace detail {

bool ScalarToInt64(const Scalar& s, int64_t lo, int64_t hi, int64_t& out);
bool ScalarToUint64(const Scalar& s, uint64_t hi, uint64_t& out);
bool ScalarToDouble(const Scalar& s, double& out);

template <class T>
bool IntScalar(void* target, const Scalar& s, ReadContext& ctx) {
    if constexpr (std::is_signed_v<T>) {
        int64_t v;
        if (!ScalarToInt64(s, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), v))
            return ctx.TypeError(OpsOf<T>::name, s);
        *static_cast<T*>(target) = static_cast<T>(v);
    } else {
        uint64_t v;
        if (!ScalarToUint64(s, std::numeric_limits<T>::max(), v)) return ctx.TypeError(OpsOf<T>::name, s);
        *static_cast<T*>(target) = static_cast<T>(v);
    }
    return true;
}

inline void* NoStart(void*, bool isObject, const TypeOps**, ReadContext& ctx) {
    ctx.Fail(isObject ? "unexpected object" : "unexpected array");
    return nullptr;
}

template <class M>
struct MemberTraits;
template <class C, class M>
struct MemberTraits<M C::*> {
    using Class = C;
    using Type = M;
};

template <auto Member>
FieldEntry EntryOf(const Field<Member>& f, const typename MemberTraits<decltype(Member)>::Class& probe) {
    using Tr = MemberTraits<decltype(Member)>;
    const ptrdiff_t offset =
        reinterpret_cast<const char*>(&(probe.*Member)) - reinterpret_cast<const char*>(&probe);
    return FieldEntry{f.name, offset, &OpsOf<typename Tr::Type>::ops};
}

template <class T>
const std::vector<FieldEntry>* FieldsOf() {
    static_assert(!std::is_polymorphic_v<T>, "records are plain classes without virtual members");
    static const std::vector<FieldEntry> table = [] {
        const T probe{};
        return std::apply([&](const auto&... f) { return std::vector<FieldEntry>{EntryOf(f, probe)...}; },
                          T::JsonFields());
    }();
    return &table;
}

}  // namespace detail

#define JSON_INT_OPS(T, Name)                                                                          \
    template <>                                                                                        \
    struct OpsOf<T> {                                                                                  \
        static constexpr const char* name = Name;                                                      \
        static constexpr TypeOps ops{Name, &detail::IntScalar<T>, &detail::NoStart, nullptr, nullptr}; \
    };
JSON_INT_OPS(int8_t, "sbyte")
JSON_INT_OPS(uint8_t, "byte")
JSON_INT_OPS(int16_t, "short")
JSON_INT_OPS(uint16_t, "ushort")
JSON_INT_OPS(int32_t, "int")
JSON_INT_OPS(uint32_t, "uint")
JSON_INT_OPS(int64_t, "long")
JSON_INT_OPS(uint64_t, "ulong")
#undef JSON_INT_OPS

template <>
struct OpsOf<bool> {
    static bool Set(void* t, const Scalar& s, ReadContext& ctx) {
        if (s.kind == Scalar::Bool) {
            *static_cast<bool*>(t) = s.b;
            return true;
        }
        int64_t v;  // integers read as booleans, as the old readers accepted
        if ((s.kind == Scalar::Int || s.kind == Scalar::Int64 || s.kind == Scalar::Uint ||
             s.kind == Scalar::Uint64) &&
            detail::ScalarToInt64(s, INT64_MIN, INT64_MAX, v)) {
            *static_cast<bool*>(t) = v != 0;
            return true;
        }
        return ctx.TypeError("bool", s);
    }
    static constexpr TypeOps ops{"bool", &Set, &detail::NoStart, nullptr, nullptr};
};

template <class F>
requires std::is_floating_point_v<F>
struct OpsOf<F> {
    static bool Set(void* t, const Scalar& s, ReadContext& ctx) {
        double d;
        if (!detail::ScalarToDouble(s, d))
            return ctx.TypeError(std::is_same_v<F, float> ? "float" : "double", s);
        if constexpr (std::is_same_v<F, float>) {
            // Beyond the float range the value reads as an infinity, as a narrowing cast would give.
            if (d > std::numeric_limits<float>::max()) {
                d = std::numeric_limits<float>::infinity();
            } else if (d < -std::numeric_limits<float>::max()) {
                d = -std::numeric_limits<float>::infinity();
            }
        }
        *static_cast<F*>(t) = static_cast<F>(d);
        return true;
    }
    static constexpr TypeOps ops{std::is_same_v<F, float> ? "float" : "double", &Set, &detail::NoStart,
                                 nullptr, nullptr};
};

template <>
struct OpsOf<std::string> {
    static bool Set(void* t, const Scalar& s, ReadContext& ctx) {
        if (s.kind == Scalar::String) {
            static_cast<std::string*>(t)->assign(s.s.data(), s.s.size());
            return true;
        }
        if (s.kind == Scalar::Null) {
            static_cast<std::string*>(t)->clear();
            return true;
        }
        return ctx.TypeError("string", s);
    }
    static constexpr TypeOps ops{"string", &Set, &detail::NoStart, nullptr, nullptr};
};

template <class E>
struct OpsOf<std::vector<E>> {
    static bool Set(void* t, const Scalar& s, ReadContext& ctx) {
        if (s.kind == Scalar::Null) {  // a null list reads as empty
            static_cast<std::vector<E>*>(t)->clear();
            return true;
        }
        return ctx.TypeError("list", s);
    }
    static void* Start(void* t, bool isObject, const TypeOps** frameOps, ReadContext& ctx) {
        if (isObject) {
            ctx.Fail("unexpected object where a list was expected");
            return nullptr;
        }
        static_cast<std::vector<E>*>(t)->clear();
        *frameOps = &ops;
        return t;
    }
    static void* Element(void* c, const TypeOps** elemOps) {
        *elemOps = &OpsOf<E>::ops;
        return &static_cast<std::vector<E>*>(c)->emplace_back();
    }
    static constexpr TypeOps ops{"list", &Set, &Start, nullptr, &Element};
};

template <class T>
struct OpsOf<std::optional<T>> {
    static bool Set(void* t, const Scalar& s, ReadContext& ctx) {
        auto* o = static_cast<std::optional<T>*>(t);
        if (s.kind == Scalar::Null) {
            o->reset();
            return true;
        }
        return OpsOf<T>::ops.scalar(&o->emplace(), s, ctx);
    }
    static void* Start(void* t, bool isObject, const TypeOps** frameOps, ReadContext& ctx) {
        auto* o = static_cast<std::optional<T>*>(t);
        return OpsOf<T>::ops.start(&o->emplace(), isObject, frameOps, ctx);
    }
    static constexpr TypeOps ops{OpsOf<T>::ops.typeName, &Set, &Start, nullptr, nullptr};
};

// An owned record: created when a value arrives, so tables can take it over without a copy.
template <class T>
struct OpsOf<std::unique_ptr<T>> {
    static bool Set(void* t, const Scalar& s, ReadContext& ctx) {
        auto* p = static_cast<std::unique_ptr<T>*>(t);
        if (s.kind == Scalar::Null) {
            p->reset();
            return true;
        }
        if (!*p) *p = std::make_unique<T>();
        return OpsOf<T>::ops.scalar(p->get(), s, ctx);
    }
    static void* Start(void* t, bool isObject, const TypeOps** frameOps, ReadContext& ctx) {
        auto* p = static_cast<std::unique_ptr<T>*>(t);
        if (!*p) *p = std::make_unique<T>();
        return OpsOf<T>::ops.start(p->get(), isObject, frameOps, ctx);
    }
    static constexpr TypeOps ops{OpsOf<T>::ops.typeName, &Set, &Start, nullptr, nullptr};
};

template <Record T>
struct OpsOf<T> {
    static bool Set(void* t, const Scalar& s, ReadContext& ctx) {
        if (s.kind == Scalar::Null) {  // a null record reads as a fresh one
            *static_cast<T*>(t) = T{};
            return true;
        }
        return ctx.TypeError("object", s);
    }
    static void* Start(void* t, bool isObject, const TypeOps** frameOps, ReadContext& ctx) {
        if (!isObject) {
            ctx.Fail("unexpected array where an object was expected");
            return nullptr;
        }
        *frameOps = &ops;
        return t;
    }
    static constexpr TypeOps ops{"object", &Set, &Start, &detail::FieldsOf<T>, nullptr};
};

// ---------------------------------------------------------------------------------------------
// Writing.

class Writer {
public:
    Writer();
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void Null();
    void Bool(bool v);
    void Int64(int64_t v);
    void Uint64(uint64_t v);
    void Float(float v);
    void Double(double v);
    void String(std::string_view v);
    void Key(std::string_view k);
    void StartObject();
    void EndObject();
    void StartArray();
    void EndArray();
    std::string Take();

private:
    struct Impl;
    Impl* impl_;
};

template <class T>
void Write(Writer& w, const T& v);

namespace detail {
template <class T>
struct IsVector : std::false_type {};
template <class E>
struct IsVector<std::vector<E>> : std::true_type {};
template <class T>
struct IsUnique : std::false_type {};
template <class E>
struct IsUnique<std::unique_ptr<E>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class E>
struct IsOptional<std::optional<E>> : std::true_type {};
}  // namespace detail

template <class T>
void Write(Writer& w, const T& v) {
    if constexpr (std::is_same_v<T, bool>) {
        w.Bool(v);
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        w.Int64(v);
    } else if constexpr (std::is_integral_v<T>) {
        w.Uint64(v);
    } else if constexpr (std::is_same_v<T, float>) {
        w.Float(v);
    } else if constexpr (std::is_same_v<T, double>) {
        w.Double(v);
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        w.String(v);
    } else if constexpr (detail::IsVector<T>::value) {
        w.StartArray();
        for (const auto& e : v) Write(w, e);
        w.EndArray();
    } else if constexpr (detail::IsOptional<T>::value || detail::IsUnique<T>::value) {
        if (v) {
            Write(w, *v);
        } else {
            w.Null();
        }
    } else {
        static_assert(Record<T>, "type has no JSON form");
        w.StartObject();
        std::apply(
            [&](const auto&... f) {
                ((w.Key(f.name), Write(w, v.*(std::remove_cvref_t<decltype(f)>::member))), ...);
            },
            T::JsonFields());
        w.EndObject();
    }
}

template <class T>
std::string ToJson(const T& v) {
    Writer w;
    Write(w, v);
    return w.Take();
}

}  // namespace Json
