// GB2312 conversion with an optional byte limit, and whole-file text in UTF-8, ASCII or UTF-16.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "core/TextEncoding.h"
#include "engine/FileWrite.h"
#include "lua_api/LuaCallCoreUtil.h"
#include "lua_api/ScriptFileGate.h"

namespace fs = std::filesystem;

namespace Saroq {

namespace {

enum class TextKind { Utf8, Ascii, Utf16 };

TextKind KindOf(int32_t type) {
    if (type == 2) return TextKind::Utf16;
    if (type == 1) return TextKind::Ascii;
    return TextKind::Utf8;
}

// GB2312 bytes of UTF-8 text; a character the code page lacks becomes '?'. Null when the text is
// not UTF-8.
std::optional<std::string> Gb2312Bytes(const std::string& text) {
    if (!TextEncoding::Convert(text, "UTF-8", "UTF-16LE")) return std::nullopt;
    return TextEncoding::ConvertSubstitute(text, "UTF-8", "CP936", "?");
}

std::string EncodeText(const std::string& content, TextKind kind) {
    switch (kind) {
        case TextKind::Utf16: {
            std::u16string units = TextEncoding::Utf8ToUtf16(content);
            std::string out = "\xFF\xFE";
            out.reserve(2 + units.size() * 2);
            for (char16_t u : units) {
                out.push_back(static_cast<char>(u & 0xFF));
                out.push_back(static_cast<char>(u >> 8));
            }
            return out;
        }
        case TextKind::Ascii: {
            // One '?' per UTF-16 unit outside ASCII, as the ASCII code page writes it.
            std::string out;
            for (char16_t u : TextEncoding::Utf8ToUtf16(content))
                out.push_back(u < 0x80 ? static_cast<char>(u) : '?');
            return out;
        }
        case TextKind::Utf8:
            break;
    }
    return "\xEF\xBB\xBF" + TextEncoding::Utf16ToUtf8(TextEncoding::Utf8ToUtf16(content));
}

std::string FromUtf16(std::string_view bytes, bool bigEndian) {
    std::u16string units;
    units.reserve(bytes.size() / 2);
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        units.push_back(static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a));
    }
    if (bytes.size() % 2 != 0) units.push_back(u'\xFFFD');  // a cut last unit
    return TextEncoding::Utf16ToUtf8(units);
}

std::string DecodeText(std::string_view bytes, TextKind kind) {
    // A byte-order mark names the encoding itself and is not part of the text.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return DecodeText(bytes.substr(3), TextKind::Utf8);
    if (bytes.substr(0, 2) == "\xFF\xFE") return FromUtf16(bytes.substr(2), false);
    if (bytes.substr(0, 2) == "\xFE\xFF") return FromUtf16(bytes.substr(2), true);
    switch (kind) {
        case TextKind::Utf16:
            return FromUtf16(bytes, false);
        case TextKind::Ascii: {
            std::string out(bytes);
            for (char& c : out)
                if (static_cast<unsigned char>(c) >= 0x80) c = '?';
            return out;
        }
        case TextKind::Utf8:
            break;
    }
    // Bytes that form no UTF-8 character read as U+FFFD.
    return TextEncoding::Utf16ToUtf8(TextEncoding::Utf8ToUtf16(bytes));
}

}  // namespace

std::optional<std::string> LuaCallCoreUtil::UTF8ToGB2312(const std::optional<std::string>& str) {
    if (!str) return std::nullopt;
    auto gb = Gb2312Bytes(*str);
    if (!gb) return std::nullopt;
    return TextEncoding::Gb2312ToUtf8Lossy(*gb);
}

std::optional<std::string> LuaCallCoreUtil::UTF8ToGB2312(const std::optional<std::string>& str,
                                                         int32_t length) {
    if (!str || length < 0) return std::nullopt;
    auto gb = Gb2312Bytes(*str);
    if (!gb) return std::nullopt;
    // A cut through a two-byte character leaves its lead byte, which decodes as U+FFFD.
    if (gb->size() > static_cast<size_t>(length)) gb->resize(static_cast<size_t>(length));
    return TextEncoding::Gb2312ToUtf8Lossy(*gb);
}

std::string LuaCallCoreUtil::GetEncoding(int32_t type) {
    switch (KindOf(type)) {
        case TextKind::Utf16:
            return "UTF-16LE";
        case TextKind::Ascii:
            return "ASCII";
        case TextKind::Utf8:
            break;
    }
    return "UTF-8";
}

bool LuaCallCoreUtil::WriteAllText(const std::optional<std::string>& path,
                                   const std::optional<std::string>& content, int32_t type) {
    if (!path || path->empty() || !content || content->empty()) return false;
    if (path->find('/') == std::string::npos)
        throw std::invalid_argument("WriteAllText: the path " + *path + " names no folder");
    auto target = ScriptFileGate::ConfineOrLog(*path, "WriteAllText");
    if (!target) return false;
    const std::string bytes = EncodeText(*content, KindOf(type));
    // Through a temporary file moved over the target, so a failed write leaves the old file whole.
    return FileWrite::ReplaceFile(*target, bytes.data(), bytes.size()).empty();
}

std::string LuaCallCoreUtil::ReadAllText(const std::optional<std::string>& path, int32_t type) {
    if (!path || path->empty()) return {};
    auto source = ScriptFileGate::ConfineOrLog(*path, "ReadAllText");
    if (!source) return {};
    std::error_code ec;
    if (!fs::is_regular_file(*source, ec)) return {};
    std::ifstream in(*source, std::ios::binary);
    if (!in) return {};
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return {};
    return DecodeText(bytes, KindOf(type));
}

}  // namespace Saroq
