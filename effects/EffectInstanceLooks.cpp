// How an effect instance's model looks: scale, tiling that follows the scale, a colour blended
// over the mesh colour tracks, transparency, the bone-dye tint of its side, the sorting order of
// its renderers inside the interface, and the clipping rectangle of interface masks (through the
// "_ui" shader variants).
#include "core/Tool.h"
#include "effects/EffectInstance.h"
#include "effects/RenderQueueSetting.h"
#include "engine/Material.h"
#include "engine/Renderer.h"
#include "engine/SceneObject.h"
#include "engine/Shader.h"
#include "engine/Transform.h"
#include "model_runtime/CVornEffectBoneDye.h"
#include "model_runtime/CVornEffectManagerMesh.h"
#include "model_runtime/CVornManager.h"
#include "resources/AssetsManager.h"

// ---- scale and tiling ----

void EffectInstance::SetScale(float scale) {
    PATCH_SLOT(kSetScale, scale);
    if (Transform* t = transform()) {
        const Vector3 s(scale, scale, scale);
        // The write is skipped when all three axes already match, so repeated calls with the same
        // scale leave the transform alone.
        if (!(t->localScale() == s)) t->setLocalScale(s);
    }
}

void EffectInstance::SetScale(float x, float y, float z) {
    PATCH_SLOT(kSetScale_xyz, x, y, z);
    if (Transform* t = transform()) t->setLocalScale({x, y, z});
}

// Takes effect at the next SetEffectDynamicTilling, since nothing is sent to the material here.
void EffectInstance::SetEffectDynamicTillingValue(bool bx, bool by, float fx, float fy) {
    PATCH_SLOT(kSetEffectDynamicTillingValue, bx, by, fx, fy);
    bTillingX = bx;
    bTillingY = by;
    fTillingX = fx;
    fTillingY = fy;
}

void EffectInstance::SetEffectDynamicTilling() {
    PATCH_SLOT(kSetEffectDynamicTilling);
    if (!bTillingX && !bTillingY) return;
    Renderer* r = renderObj.get();
    Transform* t = transform();
    if (!r || !t) return;
    Material* m = r->material();
    if (!m) return;
    const Vector3 s = t->localScale();
    // A z scale of exactly 1 leaves the present tiling as it is, on both axes.
    if (s.z == 1) return;
    const Material::TextureSlot* slot = m->textureSlot("_MainTex");
    // An axis that is switched off keeps its present tiling, or gets 1 if the material has no such
    // slot.
    const Vector2 cur = slot ? slot->scale : Vector2(1, 1);
    // With a local scale of (2, 1, 4), factors 0.5 and 3 and both flags on, the tiling becomes 4 *
    // 0.5 = 2 by 2 * 3 = 6.
    SetMaterialTiling(bTillingX ? s.z * fTillingX : cur.x, bTillingY ? s.x * fTillingY : cur.y);
}

void EffectInstance::SetMaterialTiling(float x, float y) {
    PATCH_SLOT(kSetMaterialTiling, x, y);
    Renderer* r = renderObj.get();
    if (!r) return;
    if (Material* m = r->material()) m->setTextureScale("_MainTex", Vector2(x, y));
}

// ---- colour and transparency ----

void EffectInstance::SetColor(const Color& c, bool isforce) {
    PATCH_SLOT(kSetColor, c, isforce);
    CVornManager* vm = vorn();
    if (!vm) return;
    bool any = false;
    for (const auto& ref : vm->_EffMesh) {
        // The cast gives null both for an empty reference and for another kind of effect part, so
        // one test skips either.
        auto* mesh = dynamic_cast<CVornEffectManagerMesh*>(ref.get());
        if (!mesh || !mesh->_color) continue;
        any = true;
        // Blending starts from the track's default colour, not from the last result, so repeated
        // calls do not add up.
        const Color d = mesh->_color->_DefaultColor;
        const float a = c.a;
        // The alpha of c is the blend weight: 0 keeps the default colour and 1 replaces it. With
        // weight 0.5, a default red of 0.2 and a new red of 1 give 0.6. A default alpha of 1 gives
        // 0.5 + 0.25 = 0.75, which a transparency of 0.4 then lowers to 0.3.
        const Color blended(d.r * (1 - a) + c.r * a, d.g * (1 - a) + c.g * a, d.b * (1 - a) + c.b * a,
                            d.a * (1 - a) + c.a * a);
        mesh->_color->SetForceColor(Color(blended.r, blended.g, blended.b, blended.a * m_fTransparent),
                                    isforce);
    }
    // Used when no mesh has a colour track to blend over. The colour goes to the whole model
    // unblended, and isforce plays no part.
    if (!any) vm->SetModelColor(c, m_fTransparent);
}

void EffectInstance::SetEffectInstancSpecificColor(uint32_t color) {
    PATCH_SLOT(kSetEffectInstancSpecificColor, color);
    // The alpha unpacked from the number becomes the blend weight in SetColor.
    SetColor(Tool::GetColor(color, true), false);
}

void EffectInstance::SetTransparent(float t) {
    PATCH_SLOT(kSetTransparent, t);
    m_fTransparent = t;
}

float EffectInstance::GetTransparent() {
    PATCH_SLOT_R(float, kGetTransparent);
    return m_fTransparent;
}

// Writes the same field as SetTransparent, so the later of the two calls wins; only the patch slot
// differs.
void EffectInstance::SetEffectInstanceTransparent(float alpha) {
    PATCH_SLOT(kSetEffectInstanceTransparent, alpha);
    m_fTransparent = alpha;
}

// ---- bone dye ----

void EffectInstance::SetBoneDyeColor(uint32_t color) {
    PATCH_SLOT(kSetBoneDyeColor, color);
    // The stored colour starts at 0, so asking a fresh instance for 0 ends here. An unchanged
    // colour is not sent again; parts found later get it from InitBoneDyeRender.
    if (color == m_uBoneDyeColor) return;
    m_uBoneDyeColor = color;
    ChangeBoneDyeColor(color);
}

void EffectInstance::ChangeBoneDyeColor(uint32_t color) {
    PATCH_SLOT(kChangeBoneDyeColor, color);
    for (const auto& ref : effectBoneDyes) {
        CVornEffectBoneDye* dye = ref.get();
        if (!dye) continue;
        if (color != 0)
            dye->SetBoneDyeColor(color);
        else
            dye->ResetBoneDyeColor();
    }
}

void EffectInstance::InitBoneDyeRender() {
    PATCH_SLOT(kInitBoneDyeRender);
    // Cleared first so that components of an earlier model do not stay in the list, even when
    // there is no model now.
    effectBoneDyes.clear();
    if (SceneObject* model = modelObj.get())
        for (CVornEffectBoneDye* dye : model->getAllInChildren<CVornEffectBoneDye>(false))
            effectBoneDyes.emplace_back(dye);
    if (m_uBoneDyeColor != 0) ChangeBoneDyeColor(m_uBoneDyeColor);
}

float EffectInstance::GetBoneDyeColor() {
    PATCH_SLOT_R(float, kGetBoneDyeColor);
    return static_cast<float>(m_uBoneDyeColor);
}

// ---- sorting and interface rendering ----

void EffectInstance::RenderInUI(int32_t sortingOrder) {
    PATCH_SLOT(kRenderInUI, sortingOrder);
    // Both fields are set before the model test, because they are what remains of the request if
    // no model is there yet.
    cachesortingOrder = sortingOrder;
    bRenderOnUI = true;
    SceneObject* model = modelObj.get();
    if (!model) return;  // applied when the model arrives
    RenderQueueSetting* rq = model->get<RenderQueueSetting>();
    // An existing component is reused, so repeated calls do not pile up several on one model.
    if (!rq) rq = model->add<RenderQueueSetting>();
    // Has to come before SetSortingOrder, which returns early while this reference is empty.
    renderQueueSetting = rq;
    // With 0 or a negative order the component is still put in place, but its order is not changed
    // here.
    if (sortingOrder > 0) SetSortingOrder(sortingOrder);
}

void EffectInstance::SetSortingOrder(int32_t sortingOrder) {
    PATCH_SLOT(kSetSortingOrder, sortingOrder);
    cachesortingOrder = sortingOrder;
    RenderQueueSetting* rq = renderQueueSetting.get();
    if (!modelObj || !rq) return;
    // The component's SetSortingOrder takes no argument, so its field must be written before the
    // call.
    rq->sortingOrder = sortingOrder;
    rq->SetSortingOrder();
}

void EffectInstance::RefreshSortingOrder() {
    PATCH_SLOT(kRefreshSortingOrder);
    RenderQueueSetting* rq = renderQueueSetting.get();
    if (modelObj && rq) rq->SetSortingOrder();
}

void EffectInstance::SetEffectRenderMaskRange(float minx, float miny, float maxx, float maxy) {
    PATCH_SLOT(kSetEffectRenderMaskRange, minx, miny, maxx, maxy);
    m_MinX = minx;
    m_MinY = miny;
    m_MaxX = maxx;
    m_MaxY = maxy;
    // The rectangle is stored whether or not a model exists, and this call can be repeated once
    // one arrives.
    UpdateEffectRanderMaskRange();
}

void EffectInstance::UpdateEffectRanderMaskRange() {
    PATCH_SLOT(kUpdateEffectRanderMaskRange);
    // Without a rectangle the materials keep their ordinary shaders, so effects outside masks are
    // not switched to the interface variants.
    if (m_MinX == 0 && m_MinY == 0 && m_MaxX == 0 && m_MaxY == 0) return;
    SceneObject* model = modelObj.get();
    if (!model) return;
    for (Renderer* r : model->getAllInChildren<Renderer>(true)) UpdateMatRenderer(r);
}

void EffectInstance::UpdateMatRenderer(Renderer* renderer) {
    PATCH_SLOT(kUpdateMatRenderer, renderer);
    if (!renderer) return;
    // Shared by both branches below, so a material that already has an interface shader still
    // receives a changed rectangle.
    auto setRect = [&](Material* m) {
        m->setFloat("_MinX", m_MinX);
        m->setFloat("_MinY", m_MinY);
        m->setFloat("_MaxX", m_MaxX);
        m->setFloat("_MaxY", m_MaxY);
    };
    for (Material* slot : renderer->sharedMaterials()) {
        if (!slot || !slot->shader()) continue;
        const std::string& shaderName = slot->shader()->name();
        // The length test comes first because size() - 3 would wrap for a shorter name. A match
        // also stops a second suffix from being added: "Glow_ui" is not looked up as "Glow_ui_ui".
        if (shaderName.size() >= 3 && shaderName.compare(shaderName.size() - 3, 3, "_ui") == 0) {
            if (Material* m = renderer->material()) setRect(m);
            continue;
        }
        // The variant is found by name alone: for a shader called "Glow" the lookup is "Glow_ui".
        Shader* ui = Saroq::AssetsManager::Instance()->GetShader(shaderName + "_ui");
        if (!ui) continue;  // no interface variant: the renderer stays as it is
        // Read before the shader is changed and written back after it, so the swap does not decide
        // the drawing order.
        const int queue = slot->renderQueue();
        if (Material* m = renderer->material()) {
            m->setShader(ui);
            setRect(m);
            m->setRenderQueue(queue);
        }
    }
}
