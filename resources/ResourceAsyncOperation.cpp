#include "resources/ResourceAsyncOperation.h"

#include "resources/LoadManager.h"

void LoadAsyncOperation::Start() {
    // The pending load keeps a shared handle alive, as its holder expects until it completes.
    std::shared_ptr<ResourceAsyncOperation> self = weak_from_this().lock();
    LoadAsyncOperation* raw = this;
    Saroq::LoadManager::Instance()->LoadAssets(
        path,
        LoadCallBack(
            this, 0,
            [self, raw](const std::string& url, const LoadObject& result) { raw->OnFinished(url, result); }),
        10, false, false, 0);
}
