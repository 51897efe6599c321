#pragma once
// Where the Lua host's module loader reads script files from. The client reads the script bundle
// that the start-up asset load keeps in memory; tools and tests may read a folder or a table of
// texts instead. Paths are the loader's asset paths ("Assets/GameResources/LuaScripts/a/b.bytes").
#include <map>
#include <optional>
#include <string>

class LuaScriptSource {
public:
    virtual ~LuaScriptSource() = default;
    // The file's bytes as stored (possibly scrambled), or nothing when it is missing or empty.
    virtual std::optional<std::string> ReadScript(const std::string& bundleName, const std::string& path) = 0;
};

// The text asset of the path in the named bundle, when that bundle is in memory.
class BundleScriptSource : public LuaScriptSource {
public:
    std::optional<std::string> ReadScript(const std::string& bundleName, const std::string& path) override;
};

// Files under a folder: root + "/" + path. The loader's module names cannot hold ".." segments
// (every "." becomes "/"), so a path never leaves the root.
class FolderScriptSource : public LuaScriptSource {
public:
    explicit FolderScriptSource(std::string root) : m_root(std::move(root)) {}
    std::optional<std::string> ReadScript(const std::string& bundleName, const std::string& path) override;

private:
    std::string m_root;
};

// Texts by path (tests, embedded scripts).
class MemoryScriptSource : public LuaScriptSource {
public:
    std::map<std::string, std::string> files;
    std::optional<std::string> ReadScript(const std::string& bundleName, const std::string& path) override {
        auto it = files.find(path);
        if (it == files.end() || it->second.empty()) return std::nullopt;
        return it->second;
    }
};
