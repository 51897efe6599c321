#pragma once
// The program's one error log entry. `LogError` writes to the engine error log; the other levels
// are kept for callers and write nothing.
#include <charconv>
#include <concepts>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class Logger {
public:
    // Writes `s` unchanged (braces included) to the engine error log.
    static void LogError(std::string_view s);

    // Composite formatting: {0}, {1}, ... are replaced by the arguments' texts; {n,w} pads to
    // width w (negative: left-aligned); {{ and }} write single braces. A malformed format or an
    // index without argument writes the format unchanged followed by the argument texts, so the
    // message is never lost.
    template <class... A>
    requires(sizeof...(A) > 0) static void LogError(std::string_view fmt, const A&... args) {
        const std::string texts[] = {ToText(args)...};
        LogError(std::string_view(Format(fmt, texts, sizeof...(A))));
    }

    template <class... A>
    static void Log(std::string_view, const A&...) {}
    template <class... A>
    static void LogToMainThread(std::string_view, const A&...) {}
    template <class... A>
    static void Assert(bool, std::string_view = {}, const A&...) {}
    template <class... A>
    static void LogEditorError(std::string_view, const A&...) {}
    template <class... A>
    static void LogErrorToMainThread(std::string_view, const A&...) {}
    template <class... A>
    static void Warning(std::string_view, const A&...) {}

    static std::string Format(std::string_view fmt, const std::string* args, size_t count);

    // Text of one argument, the way the scripts' side and the old log lines print values:
    // booleans as True/False, floats in their shortest round-trip form.
    template <class T>
    static std::string ToText(const T& v) {
        if constexpr (std::is_same_v<T, bool>) {
            return v ? "True" : "False";
        } else if constexpr (std::is_same_v<T, char>) {
            return std::string(1, v);
        } else if constexpr (std::is_integral_v<T>) {
            return std::to_string(v);
        } else if constexpr (std::is_enum_v<T>) {
            return std::to_string(static_cast<std::underlying_type_t<T>>(v));
        } else if constexpr (std::is_same_v<T, float>) {
            return FloatText(v);
        } else if constexpr (std::is_same_v<T, double>) {
            return DoubleText(v);
        } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
            return std::string(std::string_view(v));
        } else if constexpr (std::is_pointer_v<T> && !std::is_convertible_v<T, std::string_view>) {
            return v ? "object" : "";
        } else if constexpr (requires { v.ToString(); }) {
            return std::string(v.ToString());
        } else {
            std::ostringstream os;
            os << v;
            return os.str();
        }
    }

    static std::string FloatText(float v);
    static std::string DoubleText(double v);
};
