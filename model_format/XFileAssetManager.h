#pragma once
// Loader of model files (".x2") for the instantiation road that bypasses the bundles. Only the
// frame hub's side is here so far: the start-up call of the normal start and the per-frame
// update; the importer and the loads come with the model-file subsystem.
#include "core/Singleton.h"

class XFileAssetManager : public Singleton<XFileAssetManager> {
public:
    // Switched by the scripts: while true the model-file road is open.
    bool IsOpenReadXFile = false;

    // Loads the model special configuration when the road is open (with the importer).
    void StartUp() {}
    // One importer step per tick while the road is open (with the importer).
    void OnUpdate(float deltatime) override {}

private:
    friend class Singleton<XFileAssetManager>;
    XFileAssetManager() = default;
};
