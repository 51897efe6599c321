#pragma once
// Text encodings of message bodies. Text inside the program is UTF-8; the wire carries GB2312,
// UTF-8 or UTF-16LE as each field says.
#include <cstdint>
#include <string>
#include <string_view>

namespace NetText {
// Characters without a GB2312 form become '?'.
std::string ToGb2312(std::string_view utf8);
// Bytes that form no character become U+FFFD.
std::string FromGb2312(std::string_view gb);
std::string ToUtf16(std::string_view utf8);
std::string FromUtf16(std::string_view utf16le);
// Removes U+0000 from both ends, and only those.
std::string TrimNul(std::string s);
}  // namespace NetText
