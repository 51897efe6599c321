/*
 * Keeps two values fixed from construction on and compares and hashes them by value, which lets a
 * pair serve as a lookup key. The const members allow copying but rule out assignment, so a stored
 * pair cannot change its hash.
 */
#pragma once
// An immutable pair with value equality and the combined hash first * 37 + second.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

template <class A, class B>
class Pair {
public:
    Pair(A a, B b) : first(std::move(a)), second(std::move(b)) {}

    const A& First() const { return first; }
    const B& Second() const { return second; }

    bool Equals(const Pair& other) const { return first == other.first && second == other.second; }
    bool Equals(const Pair* other) const { return other != nullptr && Equals(*other); }
    // A pair of other member types is never equal.
    template <class C, class D>
    bool Equals(const Pair<C, D>&) const {
        return false;
    }
    bool operator==(const Pair& other) const { return Equals(other); }

    // 32-bit wrap-around; a null member (null pointer, empty optional) hashes to 0.
    int32_t GetHashCode() const { return static_cast<int32_t>(HashOf(first) * 37u + HashOf(second)); }

private:
    template <class V>
    struct IsSharedPtr : std::false_type {};
    template <class V>
    struct IsSharedPtr<std::shared_ptr<V>> : std::true_type {};
    template <class V>
    struct IsOptional : std::false_type {};
    template <class V>
    struct IsOptional<std::optional<V>> : std::true_type {};

    // Unsigned arithmetic makes overflow in the combined hash wrap instead of being undefined.
    // Where std::hash returns an integer unchanged, (2, 5) gives 2 * 37 + 5 = 79, while (5, 2)
    // gives 187, so order counts.
    template <class V>
    static uint32_t HashOf(const V& v) {
        if constexpr (std::is_null_pointer_v<V>) {
            return 0;
        } else if constexpr (std::is_pointer_v<V> || IsSharedPtr<V>::value) {
            // Pointers hash by address, matching the == in Equals: two pointers to equal objects
            // still make different pairs.
            return v == nullptr ? 0u : static_cast<uint32_t>(std::hash<V>{}(v));
        } else if constexpr (IsOptional<V>::value) {
            return v.has_value() ? HashOf(*v) : 0u;
        } else {
            return static_cast<uint32_t>(std::hash<V>{}(v));
        }
    }

    const A first;
    const B second;
};
