#pragma once
// Type names for singleton object names and messages, with namespaces written with "."
// ("Saroq.AssetsManager"), since C++ has no reflection.
//
// A class may name itself by declaring, in the class itself (not only in a base; the engine's
// kTypeName is a different, short name for look-ups):
//     static constexpr std::string_view kFullTypeName = "Saroq.AssetsManager";
// Without it the name comes from the compiler's spelling of the type, "::" turned into "." and
// anonymous namespaces left out.
#include <string>
#include <string_view>

namespace TypeNameDetail {

template <class T>
constexpr std::string_view CompilerSpelling() {
    std::string_view f = __PRETTY_FUNCTION__;
    // gcc: "... [with T = ns::X; std::string_view = ...]"  clang: "... [T = ns::X]"
    const size_t at = f.find("T = ");
    if (at == std::string_view::npos) return f;
    f.remove_prefix(at + 4);
    const size_t end = f.find_first_of(";]");
    return f.substr(0, end);
}

std::string Dotted(std::string_view spelling);

}  // namespace TypeNameDetail

template <class T>
std::string TypeFullName() {
    if constexpr (requires { T::kFullTypeName; }) {
        return std::string(T::kFullTypeName);
    } else {
        return TypeNameDetail::Dotted(TypeNameDetail::CompilerSpelling<T>());
    }
}

// The name without its namespace.
template <class T>
std::string TypeShortName() {
    const std::string full = TypeFullName<T>();
    const size_t dot = full.rfind('.');
    return dot == std::string::npos ? full : full.substr(dot + 1);
}
