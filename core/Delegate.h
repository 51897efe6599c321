#pragma once
// A callable with an identity, so that handler lists can remove "the same handler" again: two
// delegates are equal when they call the same operation on the same target object.
//
//   Delegate<void(int)> a(obj, &Owner::OnValue);      // member operation on an object
//   Delegate<void(int)> b(&FreeFunction);              // free function
//   auto c = Delegate<void(int)>::FromOwner(this, [this](int v) { ... });
//
// FromOwner gives a lambda the identity (owner, closure type): every delegate made from the same
// lambda expression for the same owner is equal, as a method bound to an object would be. Two
// different lambda expressions never compare equal, even when their bodies match.
#include <cstddef>
#include <cstring>
#include <functional>
#include <type_traits>
#include <typeinfo>
#include <utility>

template <class Sig>
class Delegate;

template <class... Args>
class Delegate<void(Args...)> {
public:
    Delegate() = default;
    Delegate(std::nullptr_t) {}

    Delegate(void (*fn)(Args...)) {
        if (fn == nullptr) return;
        m_fn = fn;
        m_kind = &typeid(fn);
        StoreOp(fn);
    }

    template <class X, class Y>
    requires std::is_base_of_v<Y, X> Delegate(X* obj, void (Y::*method)(Args...)) {
        if (obj == nullptr || method == nullptr) return;
        m_fn = [obj, method](Args... args) { (obj->*method)(std::forward<Args>(args)...); };
        m_target = Identity(obj);
        m_kind = &typeid(method);
        StoreOp(method);
    }

    template <class X, class Y>
    requires std::is_base_of_v<Y, X> Delegate(const X* obj, void (Y::*method)(Args...) const) {
        if (obj == nullptr || method == nullptr) return;
        m_fn = [obj, method](Args... args) { (obj->*method)(std::forward<Args>(args)...); };
        m_target = Identity(obj);
        m_kind = &typeid(method);
        StoreOp(method);
    }

    template <class F>
    static Delegate FromOwner(const void* owner, F&& fn) {
        Delegate d;
        d.m_fn = std::forward<F>(fn);
        d.m_target = owner;
        d.m_kind = &typeid(std::decay_t<F>);
        return d;
    }

    void operator()(Args... args) const {
        if (m_fn) m_fn(std::forward<Args>(args)...);
    }
    explicit operator bool() const { return static_cast<bool>(m_fn); }
    const void* Target() const { return m_target; }

    bool operator==(const Delegate& other) const {
        if (m_kind == nullptr || other.m_kind == nullptr) return m_kind == other.m_kind;
        if (*m_kind != *other.m_kind || m_target != other.m_target) return false;
        return m_opEqual == nullptr || m_opEqual(m_op, other.m_op);
    }
    bool operator==(std::nullptr_t) const { return m_kind == nullptr; }

private:
    // The object's own address, the same through any of its base classes.
    template <class X>
    static const void* Identity(const X* obj) {
        if constexpr (std::is_polymorphic_v<X>)
            return dynamic_cast<const void*>(obj);
        else
            return static_cast<const void*>(obj);
    }

    template <class Op>
    void StoreOp(Op op) {
        static_assert(sizeof(Op) <= kOpSize, "operation pointer too large");
        std::memcpy(m_op, &op, sizeof(Op));
        m_opEqual = [](const unsigned char* a, const unsigned char* b) {
            Op x, y;
            std::memcpy(&x, a, sizeof(Op));
            std::memcpy(&y, b, sizeof(Op));
            return x == y;
        };
    }

    static constexpr size_t kOpSize = 2 * sizeof(void*);

    std::function<void(Args...)> m_fn;
    const void* m_target = nullptr;
    const std::type_info* m_kind = nullptr;  // operation's type, or the closure type
    unsigned char m_op[kOpSize] = {};
    bool (*m_opEqual)(const unsigned char*, const unsigned char*) = nullptr;
};
