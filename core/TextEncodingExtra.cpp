/*
 * Lenient conversions that put a replacement where input cannot be converted. ConvertSubstitute
 * drives iconv for arbitrary code pages and steps over the bad input itself, while Utf8ToUtf16 and
 * Utf16ToUtf8 decode by hand into a buffer of worst-case size and trim it at the end. The two
 * paths count errors differently: ConvertSubstitute can cover several bytes of a broken UTF-8
 * sequence with one substitute, Utf8ToUtf16 writes one U+FFFD per rejected byte.
 */
#include <iconv.h>

#include <cerrno>
#include <cstring>

#include "core/TextEncoding.h"

namespace TextEncoding {

namespace {
// Length of the UTF-8 sequence starting with byte c (1 for a stray byte).
size_t Utf8Length(unsigned char c) {
    if (c >= 0xF0 && c <= 0xF4) return 4;
    if (c >= 0xE0 && c <= 0xEF) return 3;
    if (c >= 0xC2 && c <= 0xDF) return 2;
    return 1;
}
}  // namespace

std::string ConvertSubstitute(std::string_view input, const char* from, const char* to,
                              std::string_view substitute) {
    iconv_t cd = iconv_open(to, from);
    // An unknown code page pair gives an empty string, which looks the same as the result for
    // empty input.
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::string();
    std::string sub;  // the substitute in the target encoding
    {
        // The substitute arrives as UTF-8 and must be in the target encoding before it is
        // appended. If it cannot be converted or does not fit in 64 bytes, sub stays empty and bad
        // input is dropped without a mark.
        iconv_t sc = iconv_open(to, "UTF-8");
        if (sc != reinterpret_cast<iconv_t>(-1)) {
            char buf[64];
            char* in = const_cast<char*>(substitute.data());
            size_t inLeft = substitute.size();
            char* o = buf;
            size_t oLeft = sizeof buf;
            if (iconv(sc, &in, &inLeft, &o, &oLeft) != static_cast<size_t>(-1)) sub.assign(buf, o - buf);
            iconv_close(sc);
        }
    }
    // The match is exact: another spelling of the name takes the path that skips one byte per
    // error.
    const bool fromUtf8 = std::strcmp(from, "UTF-8") == 0;
    std::string out;
    out.reserve(input.size() * 2 + 8);
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    char buf[4096];
    while (inLeft > 0) {
        char* o = buf;
        size_t oLeft = sizeof buf;
        size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
        out.append(buf, o - buf);
        if (r != static_cast<size_t>(-1) || errno == E2BIG) continue;
        out += sub;
        if (errno == EINVAL) break;  // cut at the end
        // For UTF-8, skips the lead byte and the continuation bytes that belong to it, so one
        // character costs one substitute. In E4 B8 41 the lead announces three bytes, but 41 is no
        // continuation, so two are skipped and "A" is kept.
        size_t skip = 1;
        if (fromUtf8) {
            const size_t len = Utf8Length(static_cast<unsigned char>(*in));
            while (skip < len && skip < inLeft && (static_cast<unsigned char>(in[skip]) & 0xC0) == 0x80)
                ++skip;
        }
        in += skip;
        inLeft -= skip;
        // Returns the descriptor to its initial state, since the input position was moved by hand.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    char* o = buf;
    size_t oLeft = sizeof buf;
    iconv(cd, nullptr, nullptr, &o, &oLeft);
    out.append(buf, o - buf);
    iconv_close(cd);
    return out;
}

std::u16string Utf8ToUtf16(std::string_view s) {
    // Written through a pointer into a buffer sized for the worst case, then trimmed.
    std::u16string out(s.size(), u'\0');
    char16_t* o = out.data();
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const size_t n = s.size();
    size_t i = 0;
    while (i < n) {
        unsigned c = p[i];
        if (c < 0x80) {
            *o++ = static_cast<char16_t>(c);
            ++i;
            continue;
        }
        // Bytes 80 to C1 and F5 to FF cannot start a sequence and get length 0.
        int len = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? (c <= 0xEF ? 3 : 0) : c >= 0xC2 ? 2 : 0;
        char32_t cp = len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
        bool ok = len > 0 && i + len <= n;
        // Each continuation byte adds six bits: E4 B8 AD goes from 4 to 0x138 to 0x4E2D.
        for (int k = 1; ok && k < len; ++k) {
            unsigned cc = p[i + k];
            if ((cc & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Refuses overlong forms, encoded surrogates and values above U+10FFFF. Two-byte sequences
        // need no such test because leads C0 and C1 are already excluded.
        if (ok && ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
                   (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))))
            ok = false;
        if (!ok) {
            *o++ = u'\uFFFD';
            // Advances one byte only, so a valid character right after the bad byte is not lost. A
            // cut E4 B8 yields two U+FFFD.
            ++i;
            continue;
        }
        if (cp >= 0x10000) {  // 4 bytes in, 2 units out: stays within the buffer
            // U+1F600 leaves 0xF600, which splits into D83D and DE00.
            cp -= 0x10000;
            *o++ = static_cast<char16_t>(0xD800 + (cp >> 10));
            *o++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            *o++ = static_cast<char16_t>(cp);
        }
        i += len;
    }
    out.resize(static_cast<size_t>(o - out.data()));
    return out;
}

std::string Utf16ToUtf8(std::u16string_view s) {
    std::string out(s.size() * 3, '\0');
    char* o = out.data();
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t cp = s[i];
        // The length test keeps a high surrogate in the last position from reading past the end.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            *o++ = static_cast<char>(cp);
        } else if (cp < 0x800) {
            *o++ = static_cast<char>(0xC0 | (cp >> 6));
            *o++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            *o++ = static_cast<char>(0xE0 | (cp >> 12));
            *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *o++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else {  // two units in, four bytes out: within 3 bytes per unit
            *o++ = static_cast<char>(0xF0 | (cp >> 18));
            *o++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *o++ = static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    out.resize(static_cast<size_t>(o - out.data()));
    return out;
}

}  // namespace TextEncoding
