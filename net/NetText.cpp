#include "net/NetText.h"

#include "core/TextEncoding.h"

namespace NetText {
namespace {
// Length of the UTF-8 sequence that starts with `lead`, 1 for a stray byte.
size_t SeqLen(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

bool AllAscii(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}
}  // namespace

std::string ToGb2312(std::string_view utf8) {
    if (AllAscii(utf8)) return std::string(utf8);
    if (auto gb = TextEncoding::Utf8ToGb2312(utf8)) return *gb;
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        size_t n = std::min(SeqLen(static_cast<unsigned char>(utf8[i])), utf8.size() - i);
        auto one = TextEncoding::Utf8ToGb2312(utf8.substr(i, n));
        out += one ? *one : std::string("?");
        i += n;
    }
    return out;
}

std::string FromGb2312(std::string_view gb) {
    if (AllAscii(gb)) return std::string(gb);
    return TextEncoding::Gb2312ToUtf8Lossy(gb);
}

std::string ToUtf16(std::string_view utf8) {
    if (utf8.empty()) return {};
    if (auto r = TextEncoding::Convert(utf8, "UTF-8", "UTF-16LE")) return *r;
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        size_t n = std::min(SeqLen(static_cast<unsigned char>(utf8[i])), utf8.size() - i);
        auto one = TextEncoding::Convert(utf8.substr(i, n), "UTF-8", "UTF-16LE");
        out += one ? *one : std::string("\xFD\xFF", 2);
        i += n;
    }
    return out;
}

std::string FromUtf16(std::string_view utf16le) {
    // The length-prefixed forms end UTF-16 text with one 00 byte, not a 00 00 unit: a lone
    // trailing zero byte is that terminator, not half a character.
    if (utf16le.size() % 2 && utf16le.back() == '\0') utf16le.remove_suffix(1);
    if (utf16le.empty()) return {};
    if (auto r = TextEncoding::Convert(utf16le, "UTF-16LE", "UTF-8")) return *r;
    // Odd byte count or a broken surrogate: decode unit by unit.
    std::string out;
    for (size_t i = 0; i + 1 < utf16le.size(); i += 2) {
        auto one = TextEncoding::Convert(utf16le.substr(i, 2), "UTF-16LE", "UTF-8");
        out += one ? *one : std::string("\xEF\xBF\xBD");
    }
    if (utf16le.size() % 2) out += "\xEF\xBF\xBD";
    return out;
}

std::string TrimNul(std::string s) {
    size_t b = 0, e = s.size();
    while (b < e && s[b] == '\0') ++b;
    while (e > b && s[e - 1] == '\0') --e;
    return s.substr(b, e - b);
}
}  // namespace NetText
