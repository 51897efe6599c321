#pragma once
// Connects the download-and-decode queue to the engine's bundles and textures.
namespace Saroq {

class BundleEngineBinding {
public:
    // Idempotent.
    static void Install();
};

}  // namespace Saroq
