/*
 * Fills the engine hooks in LoadManager::engineAssets with calls to AssetBundle. Bundles cross
 * this border as shared_ptr<void> and are cast back to AssetBundle here, so the hooks must be
 * given only bundles that these hooks made. A hook that is already set is kept, which lets another
 * implementation be put in before Install runs.
 */
#include "resources/BundleEngineBinding.h"

#include "engine/AssetBundle.h"
#include "resources/LoadManager.h"

namespace Saroq {

namespace {
class FileRequest : public LoadManager::BundleFileRequest {
public:
    // The open starts in the constructor; the other methods only poll it.
    FileRequest(const std::string& path, int priority)
        : m_request(AssetBundle::openFileAsync(path, priority)) {}
    bool isDone() const override { return m_request->isDone(); }
    float progress() const override { return m_request->progress(); }
    std::shared_ptr<void> bundle() const override { return m_request->bundle(); }

private:
    std::unique_ptr<BundleOpenRequest> m_request;
};
}  // namespace

void BundleEngineBinding::Install() {
    auto& e = LoadManager::engineAssets;
    if (!e.openBundleFromFile) {
        e.openBundleFromFile = [](const std::string& path,
                                  int priority) -> std::unique_ptr<LoadManager::BundleFileRequest> {
            // The queue may hand a "file://" address for cached files.
            const std::string prefix = "file://";
            std::string p = path.compare(0, prefix.size(), prefix) == 0 ? path.substr(prefix.size()) : path;
            return std::make_unique<FileRequest>(p, priority);
        };
    }
    if (!e.bundleFromMemory) {
        e.bundleFromMemory = [](const std::string& bytes) -> std::shared_ptr<void> {
            return AssetBundle::openMemory(bytes);
        };
    }
    if (!e.listBundleAssetNames) {
        e.listBundleAssetNames = [](const std::shared_ptr<void>& b) {
            // Answers whether the bundle is present and still loaded, not a list of names.
            return b && !static_cast<AssetBundle*>(b.get())->isUnloaded();
        };
    }
    if (!e.unloadBundle) {
        e.unloadBundle = [](const std::shared_ptr<void>& b) {
            if (b) static_cast<AssetBundle*>(b.get())->unload(true);
        };
    }
}

}  // namespace Saroq
