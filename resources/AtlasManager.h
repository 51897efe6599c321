#pragma once
// Answers the engine's sprite-atlas requests from the atlas list "data/atlasfilelist.txt", swaps
// atlases for low-resolution twins on weak devices, and after start-up holds the interface root
// with its canvas, interface camera and fish-eye filter.
#include <string>
#include <unordered_map>

#include "core/JsonCodec.h"
#include "core/SignleMonoBase.h"
#include "engine/Routine.h"

class Camera;
class Canvas;
class FishEyeFilter;
class RectTransform;
class SpriteAtlas;

namespace Saroq {

struct AtlasPath {
    std::string name;
    std::string path;
    static constexpr auto JsonFields() {
        return std::make_tuple(JSON_FIELD(AtlasPath, name), JSON_FIELD(AtlasPath, path));
    }
};

class AtlasManager : public SignleMonoBase<AtlasManager> {
    ENGINE_COMPONENT(AtlasManager)

public:
    void Startup();
    Routine InitData();
    void onEnabled() override;
    void onDisabled() override;
    void OnAtlasRequested(const std::string& tag, const std::function<void(SpriteAtlas*)>& callback);
    void AtlasRegine(SpriteAtlas* atlas) {}
    std::string GetAtlasPath(const std::string& atlasName) const;
    // Empty when the name is not in the list.
    bool TryGetAtlasPath(const std::string& atlasName, std::string& path) const;

    static std::string GetLowAtlasAssetBundleName(const std::string& assetsName);
    static std::string GetLowSpriteAtlas(const std::string& assetsPath);
    static void SetDeviceLevel(int level) { deviceLevel = level; }
    static void CheckDeviceLevel() {}
    static std::string AtlasListPath();

    WeakRef<SceneObject> uiRoot;
    WeakRef<Canvas> uiCanvas;
    WeakRef<RectTransform> canvasTrs;
    WeakRef<Camera> uiCamera;
    WeakRef<FishEyeFilter> fishEye;
    std::unordered_map<std::string, std::string> atlasPathDic;
    static inline int deviceLevel = 3;
    static inline std::string normalAtlas = "ui/atlas/";
    static inline std::string lowAtlas = "ui/atlas/low/";

private:
    void Unsubscribe();
    int m_requestSub = 0;
    int m_registeredSub = 0;
};

}  // namespace Saroq
