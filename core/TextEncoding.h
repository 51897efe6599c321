#pragma once
// Conversions between UTF-8 and the legacy Chinese code page the game's files and servers use.
// GB2312 is decoded with the CP936 table, a superset, so either form reads.
#include <optional>
#include <string>
#include <string_view>

namespace TextEncoding {

// Strict conversions: nullopt on an invalid or truncated sequence.
std::optional<std::string> Gb2312ToUtf8(std::string_view gb);
std::optional<std::string> Utf8ToGb2312(std::string_view utf8);

// Lenient decode for display and logs: every byte that does not form a character becomes U+FFFD.
std::string Gb2312ToUtf8Lossy(std::string_view gb);

// General form over iconv code page names ("UTF-16LE", "CP936", ...).
std::optional<std::string> Convert(std::string_view input, const char* from, const char* to);

}  // namespace TextEncoding
