// Asset bundles in the engine's own file format (docs/formats.md): a header with magic and version,
// a checksummed table of contents, then the payloads, each optionally LZ4-compressed. Opening reads
// only the header and the table; each asset is read on demand (random access). Names are stored in
// lower case and looked up ignoring case. Assets loaded from a bundle belong to it: unloading with
// objects destroys them, without leaves them alive until unloadUnusedAssets().
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Object.h"
#include "engine/Routine.h"

enum class AssetKind : uint8_t {
    Text = 1,
    Template = 2,
    Shader = 3,
    ShaderVariants = 4,
    Material = 5,
    Texture = 6,
    SpriteAtlas = 7,
    Scene = 8,
    Manifest = 9,
    Data = 10,
    Mesh = 11,
    Font = 12,
};

struct BundleEntry {
    std::string name;  // lower case
    AssetKind kind = AssetKind::Text;
    uint8_t compression = 0;  // 0 stored, 1 LZ4 block
    uint64_t offset = 0;      // from the start of the payload area
    uint32_t storedSize = 0;
    uint32_t rawSize = 0;
    uint32_t crc = 0;  // CRC-32 of the stored bytes
};

class AssetBundle;

// An open started from a path: the file is opened at the first poll, so the request completes in a
// later step than the one that made it.
class BundleOpenRequest : public PendingOperation {
public:
    BundleOpenRequest(std::string path, int priority) : path_(std::move(path)), priority_(priority) {}
    bool isDone() const override;
    float progress() const { return done_ ? 1.0f : 0.0f; }
    int priority() const { return priority_; }
    // Null when the file is missing or damaged (the reason is in error()).
    std::shared_ptr<AssetBundle> bundle() const;
    const std::string& error() const { return error_; }

private:
    void poll() const;
    std::string path_;
    int priority_;
    mutable bool done_ = false;
    mutable std::shared_ptr<AssetBundle> bundle_;
    mutable std::string error_;
};

class AssetBundle : public std::enable_shared_from_this<AssetBundle> {
public:
    static constexpr char kMagic[4] = {'G', 'C', 'A', 'B'};
    static constexpr uint32_t kVersion = 1;
    static constexpr uint32_t kHeaderSize = 32;
    static constexpr uint32_t kMaxAssetBytes = 256u << 20;

    // Null with *error set when the file is missing, or its header or table fails a check.
    static std::shared_ptr<AssetBundle> openFile(const std::string& path, std::string* error = nullptr);
    static std::shared_ptr<AssetBundle> openMemory(std::string bytes, std::string* error = nullptr);
    static std::unique_ptr<BundleOpenRequest> openFileAsync(std::string path, int priority = 0);

    ~AssetBundle();
    AssetBundle(const AssetBundle&) = delete;
    AssetBundle& operator=(const AssetBundle&) = delete;

    // The file name without folder (or "memory"), for messages.
    const std::string& name() const { return name_; }
    bool isUnloaded() const { return unloaded_; }
    bool isSceneBundle() const;
    std::vector<std::string> allAssetNames() const;
    std::vector<std::string> allScenePaths() const;
    const BundleEntry* find(std::string_view name) const;
    bool contains(std::string_view name) const { return find(name) != nullptr; }

    // The asset of that name (the same object on every call until unloaded), or null when the
    // bundle lacks it, is unloaded, or the payload is damaged (logged). Scenes load through
    // SceneLoader, not here.
    Object* loadAsset(std::string_view name);
    template <class T>
    T* loadAsset(std::string_view name) {
        return dynamic_cast<T*>(loadAsset(name));
    }
    std::vector<Object*> loadAllAssets();
    template <class T>
    std::vector<T*> loadAllAssets() {
        std::vector<T*> out;
        for (Object* o : loadAllAssets()) {
            if (T* t = dynamic_cast<T*>(o)) out.push_back(t);
        }
        return out;
    }
    // Completes on the main thread during the next frame; null as for loadAsset, and when the
    // bundle was unloaded meanwhile.
    void loadAssetAsync(std::string name, std::function<void(Object*)> done);

    // Raw (decompressed, checked) bytes of an entry; false with *error on damage.
    bool readPayload(const BundleEntry& e, std::string& out, std::string* error = nullptr) const;

    void unload(bool unloadAllLoadedObjects);

    // Open bundles in open order.
    static std::vector<std::shared_ptr<AssetBundle>> loadedBundles();
    // An asset by name from any open bundle (first in open order that has it).
    static Object* findLoadedAsset(std::string_view name);
    // Destroys assets left alive by bundles unloaded without their objects, except those the
    // program holds with holdAsset (the engine cannot see references held in program data).
    static size_t unloadUnusedAssets();
    static void holdAsset(Object* o, bool hold);
    static size_t orphanCount();
    // Unloads every bundle with its objects and drops the orphans (engine reset).
    static void unloadAll();

private:
    AssetBundle() = default;
    static std::shared_ptr<AssetBundle> open(std::FILE* file, std::string memory, std::string name,
                                             std::string* error);
    bool readStored(const BundleEntry& e, std::string& out) const;
    Object* build(const BundleEntry& e, const std::string& payload, std::string& why);
    Object* resolve(const std::string& name);

    std::string name_;
    std::FILE* file_ = nullptr;
    std::string memory_;
    uint64_t dataOffset_ = 0;
    uint64_t size_ = 0;
    std::vector<BundleEntry> entries_;
    std::unordered_map<std::string, size_t> index_;
    std::vector<WeakRef<Object>> loaded_;  // by entry
    bool unloaded_ = false;
    int loading_ = 0;  // nested loads (a material naming a texture of its own bundle)
};
