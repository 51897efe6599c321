/*
 * Broadcasts texture requests through the message centre and applies those that match typeID to
 * the renderer on the same object. OnChangeTexture gives up the earlier load and asset before it
 * requests the new one, and OnLoaded sets the result on the materials. loadID and m_loadAnswered
 * together tell whether a load is still pending.
 */
#include "effects/SceneModelChangeTexture.h"

#include "engine/CloneMap.h"
#include "engine/Material.h"
#include "engine/SceneObject.h"
#include "engine/Texture.h"
#include "net/MessageCenter.h"
#include "resources/AssetsManager.h"

namespace {
constexpr int kLoadPriority = 10;
}

void SceneModelChangeTexture::ChangeModelTexture(int32_t type, const std::string& url) {
    MessageCenter::Instance()->SendGameLogicEvent(eGameLogicEventType::ChangeModeTexture,
                                                  ChangeTextureData{type, url});
}

void SceneModelChangeTexture::onCreated() {
    MessageCenter::Instance()->addListener(
        eGameLogicEventType::ChangeModeTexture,
        Callback_GameLogic_Handle(this, &SceneModelChangeTexture::OnChangeTexture));
    m_listening = true;
    renderer = WeakRef<Renderer>(sceneObject()->get<Renderer>());
}

void SceneModelChangeTexture::CancelLoad() {
    if (loadID == 0) return;
    if (Saroq::AssetsManager::isCreate())
        Saroq::AssetsManager::Instance()->UnRegisterLoadAssetCallBack(loadID);
    loadID = 0;
}

void SceneModelChangeTexture::OnChangeTexture(const std::any& data) {
    // The pointer form of any_cast yields null for a payload of another type instead of throwing.
    const ChangeTextureData* d = std::any_cast<ChangeTextureData>(&data);
    Renderer* r = renderer.get();
    if (!d || !r || r->sharedMaterials().empty()) return;
    if (d->type != typeID || d->url == url || d->url.empty()) return;
    CancelLoad();
    Saroq::AssetsManager* am = Saroq::AssetsManager::Instance();
    // url still names the old asset here, so it must be given back before the next line overwrites
    // the path.
    if (!url.empty()) am->DeleteAssets(url);
    url = d->url;
    // The answer may come at once (a cached texture) or in a later frame.
    m_loadAnswered = false;
    // The load can outlast this component; the weak reference then yields null and the answer is
    // dropped.
    WeakRef<SceneModelChangeTexture> self(this);
    const uint32_t id = am->LoadAssets(
        url,
        [self](const std::string&, Object* asset) {
            if (SceneModelChangeTexture* me = self.get()) me->OnLoaded(asset);
        },
        true, kLoadPriority, false);
    // If the callback already ran inside LoadAssets, OnLoaded has zeroed loadID, and storing id
    // now would mark a finished load as pending.
    if (!m_loadAnswered) loadID = id;
}

void SceneModelChangeTexture::OnLoaded(Object* asset) {
    loadID = 0;
    m_loadAnswered = true;
    auto* texture = dynamic_cast<Texture2D*>(asset);
    Renderer* r = renderer.get();
    if (!texture || !r) return;
    for (Material* m : r->materials())
        if (m && m->hasProperty(propertiesName)) m->setTexture(propertiesName, texture);
}

void SceneModelChangeTexture::onDestroyed() {
    CancelLoad();
    if (!url.empty() && Saroq::AssetsManager::isCreate()) Saroq::AssetsManager::Instance()->DeleteAssets(url);
    url.clear();
    // A copy that was never created has not registered, so it has nothing to remove.
    if (m_listening)
        MessageCenter::Instance()->removeListener(
            eGameLogicEventType::ChangeModeTexture,
            Callback_GameLogic_Handle(this, &SceneModelChangeTexture::OnChangeTexture));
    m_listening = false;
}

// The copied path and load id belong to the source's request, so they are dropped without a
// DeleteAssets or unregister call.
void SceneModelChangeTexture::remapReferences(const CloneMap& map) {
    renderer = {};
    url.clear();
    loadID = 0;
    m_listening = false;
}
