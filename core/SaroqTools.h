#pragma once
// File and folder operations, text encoding conversions and asset-path conversion.
//
// Texts are UTF-8 in memory. An encoding is named by its code page name ("UTF-8", "GB2312",
// "ASCII", or any name the platform's converter knows, such as "UTF-16LE").
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class SaroqTools {
public:
    struct bbb {
        std::vector<uint8_t> data;
    };

    // Replaces the file at path with the text in the encoding (ASCII when null: characters
    // outside it become '?'), creating its folder when missing. Failures throw
    // (std::filesystem::filesystem_error, std::runtime_error).
    static void CreateFile(std::string_view text, const std::string& path, const char* encoding);
    static void CreateFile(const std::vector<uint8_t>& bytes, const std::string& path);
    // Creates the folder when it does not exist; a failure is logged, never thrown.
    static void CreateDirectory(const std::string& path);
    // Copies every file of sourceFolder that destFolder lacks, folder by folder.
    static void CopyDirectory(const std::string& sourceFolder, const std::string& destFolder);
    // The file's bytes; nullopt for an empty or missing path, or (logged) on a read failure.
    static std::optional<std::vector<uint8_t>> SafeReadAllBytes(const std::string& inFile);

    // Decodes bytes of the named encoding into text; undecodable bytes become U+FFFD for GB2312
    // and UTF-8. An unknown encoding throws std::invalid_argument.
    static std::string EcodingByte2String(const std::vector<uint8_t>& pBuffer, std::string_view name);
    static std::string EcodingByte2String(std::string_view pBuffer, std::string_view name);
    // Encodes str as GB2312 and reads those bytes as UTF-8 (name is not read).
    static std::string EcodingByte2String11(std::string_view str, std::string_view name);
    // The text after a round trip through GB2312 (characters it lacks become '?'); nullopt when
    // str is not valid UTF-8.
    static std::optional<std::string> UTF8ToGB2312(std::string_view str);

    // Full names of the folder's files (not those ending in "meta"), then those of each subfolder
    // in turn, in name order; nullopt when the folder does not exist.
    static std::optional<std::vector<std::string>> GetAllFile(const std::string& directory);

    // The process's current folder with "/" separators and a trailing "/", read once.
    static const std::string& curPath();
    // "\" becomes "/" and the first curPath().size() characters are removed; a path shorter than
    // that throws std::out_of_range.
    static std::string FullPathToAssetsPath(const std::string& fullPath);

private:
    static inline std::optional<std::string> _curPath;
};
