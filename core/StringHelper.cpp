/*
 * Replaces, appends or prepends one character of a UTF-8 text. CharStarts turns character indices
 * into byte offsets, ChangeCharacter cuts the text at those offsets, and AppendUtf8 encodes the
 * new character between the pieces.
 */
#include "core/StringHelper.h"

#include <vector>

namespace {

// Byte offsets of each character start, plus the end. Bytes that do not start a valid sequence
// count as one character each, so no input is lost.
std::vector<size_t> CharStarts(std::string_view s) {
    std::vector<size_t> at;
    size_t i = 0;
    while (i < s.size()) {
        at.push_back(i);
        const unsigned char c = static_cast<unsigned char>(s[i]);
        size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        // A sequence cut off by the end of the text counts byte by byte; the loop below relies on
        // this bound.
        if (i + len > s.size()) len = 1;
        for (size_t k = 1; k < len; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
                len = 1;
                break;
            }
        }
        i += len;
    }
    at.push_back(s.size());
    return at;
}

// The value's size picks one to four bytes: U+4E2D takes the three-byte branch and gives E4 B8 AD.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | ((c >> 18) & 0x07));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::string StringHelper::ChangeCharacter(std::string_view sourcestring, int charindex, char32_t changechar) {
    const std::vector<size_t> at = CharStarts(sourcestring);
    // The last entry is the end offset, not a character; an empty text has length 0.
    const long length = static_cast<long>(at.size()) - 1;
    std::string out;
    if (charindex < 0) {
        AppendUtf8(out, changechar);
        out += sourcestring;
        return out;
    }
    const long index = charindex > length ? length : charindex;
    out.append(sourcestring.substr(0, at[index]));
    AppendUtf8(out, changechar);
    // Replacing the last character or appending leaves no tail. For abc, index 1 keeps a and c,
    // while index 3 keeps all of abc.
    if (index < length - 1) out.append(sourcestring.substr(at[index + 1]));
    return out;
}
