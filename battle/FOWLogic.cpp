/*
 * Runs the fog-of-war kit for a battle. Reset ends any earlier run, starts the kit with fog and
 * drawing off, and sets IsStart, without which Update does nothing. Revealers enter through
 * AddToKit and leave through UpdateRevealers or Exit, in both cases being removed from the kit
 * before Release, because its worker may still read them. Render objects arrive asynchronously and
 * are held in m_renders as weak references.
 */
#include "battle/FOWLogic.h"

#include "battle/FOWRevealer.h"
#include "battle/MapFOWRender.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "kits/fow/FogOfWarRender.h"
#include "kits/fow/FogOfWarSystem.h"
#include "resources/AssetsManager.h"
#include "resources/Config.h"
#include "units/ClientCharacterManager.h"

namespace Battle {

FOWLogic::FOWLogic() = default;
FOWLogic::~FOWLogic() = default;

void FOWLogic::Destroy() {
    Exit();
    SignleBase<FOWLogic>::Destroy();
}

void FOWLogic::Reset() {
    Exit();
    m_revealers.clear();
    m_renders.clear();
    FogOfWarSystem* kit = FogOfWarSystem::Instance();
    kit->StartUp();
    kit->SetFogEnabled(false);
    kit->SetRenderEnabled(false);
    // The root survives scene loads, so a later Reset finds it by name instead of creating a
    // second one.
    SceneObject* root = SceneObject::find(kRenderRootName);
    if (!root) {
        root = SceneObject::create(kRenderRootName);
        root->setKeepAcrossLoads(true);
        Transform* t = root->transform();
        t->setPosition(Vector3());
        t->setLocalScale(Vector3(1, 1, 1));
        t->setEulerAngles(Vector3());
    }
    m_mapFOWRender = std::make_unique<MapFOWRender>(root->transform());
    // Set before the call below, since AddCharactor ignores requests while it is false.
    IsStart = true;
    ClientCharacterManager::Instance()->InitFowRender();
}

void FOWLogic::Exit() {
    // There may be no kit; revealers and render objects are still released in that case.
    FogOfWarSystem* kit = FogOfWarSystem::Peek();
    // Out of the kit first, so its worker reads none of them once they are back in their pools.
    for (FOWRevealer* r : m_revealers)
        if (kit) kit->RemoveRevealer(r);
    // Swapped out so that m_revealers is already empty when the first Release runs.
    std::vector<FOWRevealer*> revealers;
    revealers.swap(m_revealers);
    for (FOWRevealer* r : revealers) r->Release();
    for (WeakRef<FogOfWarRender>& ref : m_renders)
        if (FogOfWarRender* render = ref.get()) {
            render->setEnabled(false);
            Object::destroy(render->sceneObject());
        }
    m_renders.clear();
    m_mapFOWRender.reset();
    if (kit) kit->Exit();
    IsStart = false;
}

void FOWLogic::Update(int32_t deltaMS) {
    if (!IsStart) return;
    UpdateRenders();
    UpdateRevealers(deltaMS);
}

void FOWLogic::ShowFowRender(bool isShow) {
    FogOfWarSystem::Instance()->SetRenderEnabled(isShow);
}

bool FOWLogic::GetShowFowRender() {
    return FogOfWarSystem::Instance()->RenderEnabled();
}

void FOWLogic::SetFowRenderAlpha(float alpha) {
    // Scales 0 to 255 down to 0 to 1, so 51 becomes 0.2. Only renders already in the list are
    // changed.
    for (WeakRef<FogOfWarRender>& ref : m_renders)
        if (FogOfWarRender* render = ref.get()) render->exploredColor = Color(0, 0, 0, alpha / 255.0f);
}

// The kit reads the revealer, while m_revealers is what gets it updated and finally released, so
// it must be in both.
void FOWLogic::AddToKit(FOWRevealer* revealer) {
    FogOfWarSystem::Instance()->AddRevealer(revealer);
    m_revealers.push_back(revealer);
}

void FOWLogic::AddCharactor(uint32_t charaID) {
    // A second revealer for one id would share its entry in m_allChara, and releasing either would
    // erase it for both.
    if (!IsStart || FOWCharactorRevealer::Contains(charaID) || !FOWCharactorRevealer::CheckIsValid(charaID))
        return;
    FOWCharactorRevealer* r = FOWCharactorRevealer::Get();
    r->InitInfo(charaID);
    AddToKit(r);
}

// The revealer stays invalid until the next UpdateRevealers, which first subtracts the frame: 1000
// ms less 16 leaves 984 and turns it valid, while 10 ms expires without revealing anything.
void FOWLogic::AddTempRevealer(const Vector3& position, float radius, int32_t leftMS) {
    if (leftMS <= 0) return;
    FOWTempRevealer* r = FOWTempRevealer::Get();
    r->InitInfo(position, radius, leftMS);
    AddToKit(r);
}

void FOWLogic::CreateRender(Transform* parent, std::function<void(SceneObject*)> callback) {
    // Without a parent the callback is never called, so callers must not wait for it.
    if (!parent) return;
    // Neither the parent nor this object is captured as a raw pointer, as either may be gone when
    // the copy arrives.
    WeakRef<Transform> parentRef(parent);
    Saroq::AssetsManager::Instance()->InstantiateGameobject(
        Saroq::Config::AssetsFolder + kRenderTemplate,
        [parentRef, callback = std::move(callback)](SceneObject* obj) {
            if (obj) {
                // A parent destroyed meanwhile leaves the copy at the root.
                if (Transform* p = parentRef.get()) obj->transform()->setParent(p);
                if (FogOfWarRender* render = obj->add<FogOfWarRender>())
                    // The copy may arrive after the fog stopped; then it is not kept.
                    if (FOWLogic::HasInstance()) FOWLogic::Instance()->m_renders.emplace_back(render);
            }
            // Also called with null when no object was made, so the callback must check its
            // argument.
            if (callback) callback(obj);
        },
        false, 10);
}

void FOWLogic::ActivateRender(FogOfWarRender* render, bool active) {
    if (render) render->activate(active);
}

void FOWLogic::UpdateRenders() {
    const bool on = FogOfWarSystem::Instance()->RenderEnabled();
    // Repeated on each update, so a render that arrives late picks up the current switch.
    for (WeakRef<FogOfWarRender>& ref : m_renders) ActivateRender(ref.get(), on);
}

void FOWLogic::UpdateRevealers(int32_t deltaMS) {
    FogOfWarSystem* kit = FogOfWarSystem::Instance();
    // Walks backwards so that erasing is harmless to the loop: removing index 1 of 3 only shifts
    // index 2, already handled.
    for (size_t i = m_revealers.size(); i-- > 0;) {
        FOWRevealer* r = m_revealers[i];
        r->Update(deltaMS);
        if (r->IsValid()) continue;
        m_revealers.erase(m_revealers.begin() + static_cast<std::ptrdiff_t>(i));
        kit->RemoveRevealer(r);
        r->Release();
    }
}

}  // namespace Battle
