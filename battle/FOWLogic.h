#pragma once
// The battle's side of the fog-of-war kit: starts and stops the kit, gives it one revealer per unit
// of the main role's side (and timed revealers), keeps their positions and radii current once per
// frame, creates the map's fog render object and switches its drawing and explored-area alpha.
// The battle map calls Update every frame and Exit on leaving the map. Main thread only; the kit's
// worker reads the revealers it was given (see kits/fow/FogOfWarSystem.h).
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/SignleBase.h"
#include "engine/Object.h"
#include "engine/Vector3.h"

class SceneObject;
class Transform;
class FogOfWarRender;

namespace Battle {

class FOWRevealer;
class MapFOWRender;

class FOWLogic : public SignleBase<FOWLogic> {
public:
    static constexpr const char* kRenderRootName = "FOWRenderRoot";
    static constexpr const char* kRenderTemplate = "prefabs/other/FOWRender.prefab";

    ~FOWLogic() override;

    void Reset();
    void Exit();
    // Milliseconds of the frame. The float form of the base stays for the frame hub.
    using SignleBase<FOWLogic>::Update;
    void Update(int32_t deltaMS);
    void ShowFowRender(bool isShow);
    bool GetShowFowRender();
    // Alpha on a 0 to 255 scale.
    void SetFowRenderAlpha(float alpha);
    void AddCharactor(uint32_t charaID);
    void AddTempRevealer(const Vector3& position, float radius, int32_t leftMS);
    void CreateRender(Transform* parent, std::function<void(SceneObject*)> callback);
    void ActivateRender(FogOfWarRender* render, bool active);
    void UpdateRenders();
    void UpdateRevealers(int32_t deltaMS);

    // Removes the kit's revealers and renders before the instance goes.
    void Destroy() override;

    std::unique_ptr<MapFOWRender> m_mapFOWRender;
    std::vector<FOWRevealer*> m_revealers;
    std::vector<WeakRef<FogOfWarRender>> m_renders;
    bool IsStart = false;

private:
    friend class SignleBase<FOWLogic>;
    FOWLogic();
    void AddToKit(FOWRevealer* revealer);
};

}  // namespace Battle
