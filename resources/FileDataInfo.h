#pragma once
// One entry of a file list, and the version record "version.json".
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "lua/LuaPatch.h"

namespace Saroq {

struct GameVersion {
    static inline LuaPatchTableOf s_patch{"Saroq.GameVersion", ".ctor"};  // hot-patch slot of creation
    GameVersion();

    int32_t Res = 0;
    int32_t App = 0;
    std::string Url;
    int32_t LastestSoVer = 0;
};

struct FileDataInfo {
    static inline LuaPatchTableOf s_patch{"Saroq.FileDataInfo", ".ctor"};  // hot-patch slot of creation
    FileDataInfo();

    std::string path;
    std::string md5;
    bool bLocal = false;
    int64_t size = 0;
    bool bMainAsset = false;
};

// One entry of the bundle-to-files list "fileList.txt".
struct FileData {
    std::string abName;
    std::vector<std::string> fileNames;
};

using FileDataInfoPtr = std::shared_ptr<FileDataInfo>;

// A file list keyed by path that remembers the order in which paths first entered it: a replaced
// entry keeps its place, which is the order the list is written in.
class FileInfoMap {
public:
    void Set(const std::string& path, FileDataInfoPtr info);
    FileDataInfoPtr Find(const std::string& path) const;
    bool Contains(const std::string& path) const { return m_entries.count(path) != 0; }
    void Clear();
    size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    std::vector<FileDataInfoPtr> InOrder() const;

private:
    std::unordered_map<std::string, FileDataInfoPtr> m_entries;
    std::vector<std::string> m_order;
};

// JSON forms of the two records. Parsing never throws: false with the parser's message in *error.
class FileListJson {
public:
    static bool ParseVersion(std::string_view text, GameVersion& out, std::string* error);
    static bool ParseList(std::string_view text, std::vector<FileDataInfoPtr>& out, std::string* error);
    // Compact JSON array with the keys in record order, UTF-8 without byte-order mark.
    static std::string WriteList(const std::vector<FileDataInfoPtr>& entries);
    static std::string WriteVersion(const GameVersion& version);
};

}  // namespace Saroq
