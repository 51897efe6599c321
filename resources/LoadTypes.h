#pragma once
// Values that travel through the download-and-decode queue: byte arrays, decoded results and the
// comparable callback that receives them.
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Object.h"

// A byte array that may be absent (null) and is shared without copying.
using SharedBytes = std::shared_ptr<const std::vector<uint8_t>>;

inline SharedBytes MakeSharedBytes(std::string_view bytes) {
    return std::make_shared<const std::vector<uint8_t>>(bytes.begin(), bytes.end());
}

// The decoded result of one load. Callers that receive the same object share one value.
struct LoadValue {
    enum class Kind { Flag, Text, Bytes, Engine };
    Kind kind = Kind::Bytes;
    bool flag = false;
    std::string text;
    SharedBytes bytes;
    // A shared engine resource (a bundle), type-erased so the queue stays general.
    std::shared_ptr<void> engineObject;
    // An engine object the queue made (a texture, an audio clip). The engine owns it like any
    // object made at run time: it lives until someone destroys it, and every result that carries
    // it reads null from then on. The caller that takes it over destroys it when done with it.
    WeakRef<Object> object;
    std::string engineKind;

    // True for an engine result whose object has been destroyed since.
    bool Lost() const { return kind == Kind::Engine && !engineObject && !object; }
    // The made engine object as T, or null (none, another type, or destroyed).
    template <class T>
    T* As() const {
        return dynamic_cast<T*>(object.get());
    }

    static std::shared_ptr<const LoadValue> Flag(bool v) {
        auto r = std::make_shared<LoadValue>();
        r->kind = Kind::Flag;
        r->flag = v;
        return r;
    }
    static std::shared_ptr<const LoadValue> Text(std::string v) {
        auto r = std::make_shared<LoadValue>();
        r->kind = Kind::Text;
        r->text = std::move(v);
        return r;
    }
    static std::shared_ptr<const LoadValue> Bytes(SharedBytes v) {
        auto r = std::make_shared<LoadValue>();
        r->kind = Kind::Bytes;
        r->bytes = std::move(v);
        return r;
    }
    static std::shared_ptr<const LoadValue> Engine(std::shared_ptr<void> obj, std::string kind) {
        auto r = std::make_shared<LoadValue>();
        r->kind = Kind::Engine;
        r->engineObject = std::move(obj);
        r->engineKind = std::move(kind);
        return r;
    }
    static std::shared_ptr<const LoadValue> Made(Object* obj, std::string kind) {
        auto r = std::make_shared<LoadValue>();
        r->kind = Kind::Engine;
        r->object = WeakRef<Object>(obj);
        r->engineKind = std::move(kind);
        return r;
    }
};
using LoadObject = std::shared_ptr<const LoadValue>;

// A callback (url, result) that compares equal to another made from the same function and target,
// so that registering it twice for one URL registers it once.
class LoadCallBack {
public:
    using Fn = std::function<void(const std::string&, const LoadObject&)>;

    LoadCallBack() = default;
    LoadCallBack(void (*fn)(const std::string&, const LoadObject&)) : m_fn(fn) {
        std::memcpy(m_id.data(), &fn, sizeof(fn));
    }
    template <class T>
    LoadCallBack(T* target, void (T::*method)(const std::string&, const LoadObject&))
        : m_fn([target, method](const std::string& u, const LoadObject& r) { (target->*method)(u, r); }),
          m_target(target) {
        static_assert(sizeof(method) <= sizeof(m_id));
        std::memcpy(m_id.data(), &method, sizeof(method));
    }
    // An explicit identity: equal to any other callback with the same target and key.
    LoadCallBack(const void* target, uint64_t key, Fn fn) : m_fn(std::move(fn)), m_target(target) {
        std::memcpy(m_id.data(), &key, sizeof(key));
        m_id[sizeof(m_id) - 1] = 1;
    }

    void operator()(const std::string& url, const LoadObject& result) const {
        if (m_fn) m_fn(url, result);
    }
    explicit operator bool() const { return static_cast<bool>(m_fn); }
    bool operator==(const LoadCallBack& o) const { return m_target == o.m_target && m_id == o.m_id; }

private:
    Fn m_fn;
    const void* m_target = nullptr;
    std::array<unsigned char, 24> m_id{};
};
