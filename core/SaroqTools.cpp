/*
 * Writes, reads, copies and lists files, converts text between UTF-8 and named encodings, and cuts
 * full paths down to asset paths. Both CreateFile forms end in WriteAll; the text form first picks
 * an encoder by name. Decoding replaces bad bytes for the GB and UTF-8 names. Failures surface in
 * different ways: some calls throw, some log, some return nullopt. The one state kept is the
 * cached current folder, whose length FullPathToAssetsPath cuts by.
 */
#include "core/SaroqTools.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "core/Logger.h"
#include "core/TextEncoding.h"
#include "engine/EngineLog.h"

namespace fs = std::filesystem;

namespace {

// Changes only the bytes a to z, so the result does not depend on the locale and multi-byte
// characters pass through.
std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

bool IsUtf8Name(std::string_view name) {
    const std::string n = Upper(name);
    return n == "UTF-8" || n == "UTF8";
}

bool IsGbName(std::string_view name) {
    const std::string n = Upper(name);
    return n == "GB2312" || n == "CP936" || n == "GBK" || n == "936";
}

// Splits UTF-8 into characters; nullopt when the text is not valid UTF-8.
std::optional<std::vector<std::string_view>> Utf8Chars(std::string_view s) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The top bits of the lead byte give the length: 0xC3 >> 5 is 0x6, so two bytes; 0xE4 >> 4
        // is 0xE, so three. A stray continuation byte such as 0xA9 matches none and gets 0.
        const size_t len = c < 0x80           ? 1
                           : (c >> 5) == 0x6  ? 2
                           : (c >> 4) == 0xE  ? 3
                           : (c >> 3) == 0x1E ? 4
                                              : 0;
        // Must come before the loop below, which reads up to s[i + len - 1].
        if (len == 0 || i + len > s.size()) return std::nullopt;
        for (size_t k = 1; k < len; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return std::nullopt;
        }
        out.push_back(s.substr(i, len));
        i += len;
    }
    return out;
}

// Encodes UTF-8 text, replacing each character the target cannot hold with '?'.
std::optional<std::string> EncodeWithSubstitute(std::string_view text, const char* to) {
    // The whole text is tried first, so splitting it and converting each character on its own is
    // paid for only when that fails.
    if (auto whole = TextEncoding::Convert(text, "UTF-8", to)) return whole;
    auto chars = Utf8Chars(text);
    if (!chars) return std::nullopt;
    std::string out;
    for (std::string_view ch : *chars) {
        if (auto one = TextEncoding::Convert(ch, "UTF-8", to))
            out += *one;
        else
            out += '?';
    }
    return out;
}

std::string ToAscii(std::string_view text) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // One '?' stands for a whole character, because the loop below skips its continuation
        // bytes: C3 A9 gives a single '?'. A stray continuation byte also gives one, together with
        // those directly behind it.
        out += '?';
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    }
    return out;
}

// UTF-8 with every invalid byte replaced by U+FFFD.
std::string Utf8Lossy(std::string_view s) {
    std::string out;
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        bool ok = len != 0 && i + len <= s.size();
        for (size_t k = 1; ok && k < len; ++k) ok = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
        if (ok) {
            out.append(s.substr(i, len));
            i += len;
        } else {
            out += "\xEF\xBF\xBD";
            // Moves on by one byte and not by len, so a valid character right after the bad byte
            // survives: E4 41 gives U+FFFD and then A.
            ++i;
        }
    }
    return out;
}

void WriteAll(const std::string& path, std::string_view bytes) {
    const fs::path p(path);
    // The old file is gone before the new one is written, so a failure further down does not leave
    // the earlier content in place.
    if (fs::exists(p)) fs::remove(p);
    // A bare file name has no parent path, and then there is no folder to create.
    if (p.has_parent_path() && !fs::exists(p.parent_path())) fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot create file " + path);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so the check after it also catches a write that fails only at
    // that point.
    out.close();
    if (!out) throw std::runtime_error("cannot write file " + path);
}

bool EndsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

void CollectFiles(const fs::path& dir, std::vector<std::string>& out) {
    std::vector<fs::path> files, folders;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.is_directory())
            folders.push_back(entry.path());
        else
            files.push_back(entry.path());
    }
    // directory_iterator promises no order; sorting both lists makes the result repeatable for the
    // same tree.
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());
    for (const auto& f : files) {
        const std::string full = fs::absolute(f).string();
        if (!EndsWith(full, "meta")) out.push_back(full);
    }
    for (const auto& d : folders) CollectFiles(d, out);
}

}  // namespace

void SaroqTools::CreateFile(std::string_view text, const std::string& path, const char* encoding) {
    // The null test has to stay first, since Upper would build a string_view from the pointer.
    if (encoding == nullptr || Upper(encoding) == "ASCII" || Upper(encoding) == "US-ASCII") {
        WriteAll(path, ToAscii(text));
    } else if (IsUtf8Name(encoding)) {
        WriteAll(path, text);
    } else {
        auto bytes = EncodeWithSubstitute(text, IsGbName(encoding) ? "CP936" : encoding);
        if (!bytes) throw std::runtime_error(std::string("cannot encode text as ") + encoding);
        WriteAll(path, *bytes);
    }
}

void SaroqTools::CreateFile(const std::vector<uint8_t>& bytes, const std::string& path) {
    WriteAll(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void SaroqTools::CreateDirectory(const std::string& path) {
    try {
        if (!fs::exists(path)) fs::create_directories(path);
    } catch (const std::exception& e) {
        EngineLog::error("创建 文件夹失败 ==>>" + path + "\n" + e.what());
    }
}

void SaroqTools::CopyDirectory(const std::string& sourceFolder, const std::string& destFolder) {
    CreateDirectory(destFolder);
    std::vector<fs::path> files, folders;
    for (const auto& entry : fs::directory_iterator(sourceFolder)) {
        if (entry.is_directory())
            folders.push_back(entry.path());
        else
            files.push_back(entry.path());
    }
    // Paths are joined with "/" so the copy lands inside destFolder on every platform.
    for (const auto& f : files) {
        const std::string target = destFolder + "/" + f.filename().string();
        // A file already at the target is kept even when the source differs, so a repeated copy
        // only fills gaps.
        if (!fs::exists(target)) fs::copy_file(f, target);
    }
    for (const auto& d : folders) {
        CopyDirectory(d.string(), destFolder + "/" + d.filename().string());
    }
}

std::optional<std::vector<uint8_t>> SaroqTools::SafeReadAllBytes(const std::string& inFile) {
    if (inFile.empty()) return std::nullopt;
    // With the error_code, a failing status query becomes nullopt instead of a thrown
    // filesystem_error, and nothing is logged.
    std::error_code ec;
    if (!fs::exists(inFile, ec) || ec) return std::nullopt;
    try {
        std::ifstream in(inFile, std::ios::binary);
        if (!in) throw std::runtime_error("cannot open file");
        // The extra parentheses around the first argument keep this from being parsed as a
        // function declaration.
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad()) throw std::runtime_error("read error");
        return bytes;
    } catch (const std::exception& e) {
        Logger::LogError("SafeReadAllBytes failed! path = {0} with err = {1}", inFile, std::string(e.what()));
        return std::nullopt;
    }
}

std::string SaroqTools::EcodingByte2String(const std::vector<uint8_t>& pBuffer, std::string_view name) {
    return EcodingByte2String(std::string_view(reinterpret_cast<const char*>(pBuffer.data()), pBuffer.size()),
                              name);
}

std::string SaroqTools::EcodingByte2String(std::string_view pBuffer, std::string_view name) {
    if (IsGbName(name)) return TextEncoding::Gb2312ToUtf8Lossy(pBuffer);
    if (IsUtf8Name(name)) return Utf8Lossy(pBuffer);
    const std::string from(name);
    auto text = TextEncoding::Convert(pBuffer, from.c_str(), "UTF-8");
    if (!text) throw std::invalid_argument("cannot decode bytes as " + from);
    return *text;
}

std::string SaroqTools::EcodingByte2String11(std::string_view str, std::string_view name) {
    // CP936 holds U+4E2D as D6 D0, which is not a UTF-8 sequence, so that character comes back as
    // two U+FFFD, while ASCII passes unchanged. Text that cannot be split into characters goes
    // through ToAscii instead.
    auto gb = EncodeWithSubstitute(str, "CP936");
    return Utf8Lossy(gb ? *gb : ToAscii(str));
}

std::optional<std::string> SaroqTools::UTF8ToGB2312(std::string_view str) {
    auto gb = EncodeWithSubstitute(str, "CP936");
    if (!gb) return std::nullopt;
    return TextEncoding::Gb2312ToUtf8Lossy(*gb);
}

std::optional<std::vector<std::string>> SaroqTools::GetAllFile(const std::string& directory) {
    std::error_code ec;
    if (!fs::is_directory(directory, ec)) return std::nullopt;
    std::vector<std::string> out;
    CollectFiles(directory, out);
    return out;
}

const std::string& SaroqTools::curPath() {
    if (!_curPath) {
        // The appended backslash becomes the trailing slash in the replace below: /game gives
        // /game/. A later change of the process's folder is not seen.
        std::string p = fs::current_path().string() + "\\";
        std::replace(p.begin(), p.end(), '\\', '/');
        _curPath = p;
    }
    return *_curPath;
}

std::string SaroqTools::FullPathToAssetsPath(const std::string& fullPath) {
    if (fullPath.empty()) return fullPath;
    std::string p = fullPath;
    std::replace(p.begin(), p.end(), '\\', '/');
    const size_t cut = curPath().size();
    if (cut > p.size()) throw std::out_of_range("path shorter than the current folder: " + fullPath);
    // With /game/ as the current folder cut is 6, so /game/Assets/a.png gives Assets/a.png.
    return p.substr(cut);
}
