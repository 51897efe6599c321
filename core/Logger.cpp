/*
 * Turns a format and ready-made argument texts into one message, and floating-point numbers into
 * text. Format walks the string once and hands each item to ParseItem, which moves the position
 * past the closing brace only on success; a malformed part discards the partial result and falls
 * back to the raw format plus arguments. FloatText and DoubleText share one template, so both
 * types follow the same rules for notation.
 */
#include "core/Logger.h"

#include <cmath>
#include <cstdlib>

#include "engine/EngineLog.h"

void Logger::LogError(std::string_view s) {
    EngineLog::error(s);
}

namespace {

// Parses one "{index[,width][:format]}" item starting after '{'. Returns false when malformed.
bool ParseItem(std::string_view fmt, size_t& pos, size_t& index, long& width) {
    size_t i = pos;
    auto digits = [&](size_t& v) {
        size_t start = i;
        v = 0;
        while (i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9') {
            v = v * 10 + static_cast<size_t>(fmt[i] - '0');
            // Checked after each digit, so a long run cannot overflow v; 1000000 itself passes,
            // and anything larger makes the item malformed. The same cap bounds the padding width.
            if (v > 1000000) return false;
            ++i;
        }
        return i > start;
    };
    if (!digits(index)) return false;
    width = 0;
    while (i < fmt.size() && fmt[i] == ' ') ++i;
    if (i < fmt.size() && fmt[i] == ',') {
        ++i;
        while (i < fmt.size() && fmt[i] == ' ') ++i;
        bool neg = false;
        if (i < fmt.size() && fmt[i] == '-') {
            neg = true;
            ++i;
        }
        size_t w;
        if (!digits(w)) return false;
        width = neg ? -static_cast<long>(w) : static_cast<long>(w);
        while (i < fmt.size() && fmt[i] == ' ') ++i;
    }
    if (i < fmt.size() && fmt[i] == ':') {  // format strings are accepted and not applied
        while (i < fmt.size() && fmt[i] != '}') ++i;
    }
    if (i >= fmt.size() || fmt[i] != '}') return false;
    pos = i + 1;
    return true;
}

template <class F>
std::string FloatingText(F v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    // Written in scientific form first to learn the exponent: 1.5 gives 1.5e+00. from_chars does
    // not accept a leading plus, so it is removed before parsing.
    auto sci = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string_view s(buf, sci.ptr - buf);
    std::string_view e = s.substr(s.find('e') + 1);
    if (!e.empty() && e.front() == '+') e.remove_prefix(1);
    int exp = 0;
    std::from_chars(e.data(), e.data() + e.size(), exp);
    // 0.00001 has exponent -5 and prints in fixed form, while 1e15 falls through and prints as
    // 1E+15.
    if (exp >= -5 && exp < 15) {
        auto fixed = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
        return std::string(buf, fixed.ptr - buf);
    }
    std::string out(s);
    out[out.find('e')] = 'E';
    return out;
}

}  // namespace

std::string Logger::FloatText(float v) {
    return FloatingText(v);
}
std::string Logger::DoubleText(double v) {
    return FloatingText(v);
}

std::string Logger::Format(std::string_view fmt, const std::string* args, size_t count) {
    std::string out;
    out.reserve(fmt.size() + 16 * count);
    bool ok = true;
    for (size_t i = 0; i < fmt.size() && ok;) {
        char c = fmt[i];
        if (c == '{') {
            if (i + 1 < fmt.size() && fmt[i + 1] == '{') {
                out += '{';
                i += 2;
                continue;
            }
            size_t pos = i + 1, index;
            long width;
            // An index past the arguments counts as malformed too: {2} with two arguments fails.
            if (!ParseItem(fmt, pos, index, width) || index >= count) {
                ok = false;
                break;
            }
            const std::string& a = args[index];
            size_t w = static_cast<size_t>(std::labs(width));
            // With "abc", {0,5} puts two spaces before the text and {0,-5} puts them after; longer
            // text is never cut.
            if (width > 0 && a.size() < w) out.append(w - a.size(), ' ');
            out += a;
            if (width < 0 && a.size() < w) out.append(w - a.size(), ' ');
            i = pos;
        } else if (c == '}') {
            if (i + 1 < fmt.size() && fmt[i + 1] == '}') {
                out += '}';
                i += 2;
                continue;
            }
            ok = false;
        } else {
            out += c;
            ++i;
        }
    }
    if (ok) return out;
    std::string raw(fmt);
    for (size_t i = 0; i < count; ++i) {
        raw += ' ';
        raw += args[i];
    }
    return raw;
}
