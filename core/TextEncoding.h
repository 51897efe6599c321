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

// UTF-8 and UTF-16 code units without iconv (hot paths): an invalid UTF-8 sequence or a lone
// surrogate becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// Lenient conversion: every character the target cannot hold, and every input byte (or UTF-8
// sequence) that forms no character, becomes `substitute`; a sequence cut at the end too.
std::string ConvertSubstitute(std::string_view input, const char* from, const char* to,
                              std::string_view substitute);

// General form over iconv code page names ("UTF-16LE", "CP936", ...).
std::optional<std::string> Convert(std::string_view input, const char* from, const char* to);

}  // namespace TextEncoding
