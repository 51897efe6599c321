/*
 * Leaves fading copies of a unit's pose behind it. ModelGhostSystem::Update starts a new copy when
 * the interval is over, then steps the ones it holds and drops those whose lifetime has run out.
 * ModelGhost bakes the skinned meshes it collects into plain meshes, gives each part its own
 * material, and fades by lowering that material's alpha. The copy owns these meshes and materials
 * and destroys them in Release, which its destructor also calls.
 */
#include "model_runtime/ModelGhostSystem.h"

#include <algorithm>

#include "core/Tool.h"
#include "engine/Material.h"
#include "engine/MathUtil.h"
#include "engine/Mesh.h"
#include "engine/MeshHolder.h"
#include "engine/MeshRenderer.h"
#include "engine/SceneObject.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "resources/AssetsManager.h"
#include "units/ClientCharacter.h"

namespace {

const char* const kGhostParent = "Client/GameUnit/Scene";
const char* const kGhostShader = "Kor/ghost/blend_z";

SceneObject* NewChild(const std::string& name, Transform* parent, const Transform* like) {
    SceneObject* obj = SceneObject::create(name, parent);
    Transform* t = obj->transform();
    t->setLocalPosition(like->localPosition());
    t->setLocalRotation(like->localRotation());
    t->setLocalScale(Vector3::one());
    return obj;
}

}  // namespace

// ---- one afterimage ----

ModelGhost::~ModelGhost() {
    Release();
}

void ModelGhost::GenerateGhost(ClientCharacter* _character, int32_t lifetimes) {
    Release();
    SceneObject* unitRoot = _character ? _character->gameobject.get() : nullptr;
    SceneObject* model = _character ? _character->_model.get() : nullptr;
    if (!unitRoot || !model) return;
    std::vector<SkinnedMeshRenderer*> skins = model->getAllInChildren<SkinnedMeshRenderer>(false);
    // Leaving before anything is created keeps _gameobject null, which GenerateModelGhost reads as
    // no afterimage made.
    if (skins.empty()) return;

    SceneObject* parent = SceneObject::find(kGhostParent);
    // Without the battle scene's holder the afterimage stands at the scene root.
    SceneObject* ghost = NewChild("Ghost", parent ? parent->transform() : nullptr, unitRoot->transform());
    SceneObject* ghostModel = NewChild("Model", ghost->transform(), model->transform());
    _gameobject = ghost;
    _model = ghostModel;
    Shader* shader = Saroq::AssetsManager::Instance()->GetShader(kGhostShader);
    for (SkinnedMeshRenderer* skin : skins) {
        SceneObject* part = NewChild(skin->sceneObject()->name(), ghostModel->transform(), skin->transform());
        auto* mesh = new Mesh(skin->sceneObject()->name() + " (Ghost)");
        m_meshes.emplace_back(mesh);
        // A pose that cannot be baked leaves the part empty; the others still show.
        skin->bakeMesh(*mesh);
        part->add<MeshHolder>()->setSharedMesh(mesh);
        auto* renderer = part->add<MeshRenderer>();
        // One material per part, because Update writes the alpha into it and Release destroys it;
        // the skin's own material only lends its main texture.
        auto* material = new Material("Ghost", shader);
        m_materials.emplace_back(material);
        material->setColor("_diffusecolor", Color::white());
        Material* source = skin->material();
        material->setMainTexture(source ? source->mainTexture() : nullptr);
        renderer->setSharedMaterial(material);
        _renders.emplace_back(renderer);
    }
    _lifetimesmax = lifetimes;
    _lifetimes = lifetimes;
}

bool ModelGhost::Update() {
    const int32_t spent = MathUtil::toInt32(Time::deltaTime() * 1000.0f);
    // With 1000 ms at the start, a frame of 0.25 s leaves 750 and an alpha of 0.75. A negative
    // step counts as 0, so the lifetime cannot grow.
    _lifetimes = std::max(0, _lifetimes - std::max(0, spent));
    // A lifetime of 0 (or less) is used up at once: alpha 0, never a division by 0.
    const float alpha = _lifetimesmax > 0 ? float(_lifetimes) / float(_lifetimesmax) : 0.0f;
    for (auto& r : _renders)
        if (MeshRenderer* renderer = r.get())
            if (Material* m = renderer->sharedMaterial()) m->setColor("_diffusecolor", Color(1, 1, 1, alpha));
    return _lifetimes > 0;
}

void ModelGhost::Release() {
    // The meshes and materials are destroyed one by one besides the object tree, and the lists are
    // emptied, so a second call finds nothing to do.
    if (SceneObject* root = _gameobject.get()) Object::destroyImmediate(root);
    for (auto& m : m_meshes)
        if (Mesh* mesh = m.get()) Object::destroyImmediate(mesh);
    for (auto& m : m_materials)
        if (Material* material = m.get()) Object::destroyImmediate(material);
    m_meshes.clear();
    m_materials.clear();
    _renders.clear();
    _gameobject = nullptr;
    _model = nullptr;
}

// ---- the generator ----

void ModelGhostSystem::GenerateModelGhost() {
    auto ghost = std::make_unique<ModelGhost>();
    ghost->GenerateGhost(_clientcharacter.get(), _lifetimes);
    if (ghost->_gameobject.get()) _modelghosts.push_back(std::move(ghost));
}

void ModelGhostSystem::Update() {
    if (_enable && Tool::m_startTimeMills - _lastgeneratetime >= _generateintervaltimes) {
        // Stamped before the attempt, so a unit without a model is tried again only after another
        // interval. With the initial stamp of 0 the first enabled update makes its attempt at
        // once.
        _lastgeneratetime = Tool::m_startTimeMills;
        GenerateModelGhost();
    }
    for (auto& ghost : _modelghosts) {
        if (ghost->Update()) continue;
        ghost->Release();
        // Only noted here, since erasing from the list inside this loop would invalidate its
        // iterator.
        _modelghostcomplates.push_back(ghost.get());
    }
    if (_modelghostcomplates.empty()) return;
    _modelghosts.remove_if([this](const std::unique_ptr<ModelGhost>& g) {
        return std::find(_modelghostcomplates.begin(), _modelghostcomplates.end(), g.get()) !=
               _modelghostcomplates.end();
    });
    // These raw pointers dangle once remove_if has freed the records, so they must not outlive
    // this call.
    _modelghostcomplates.clear();
}

void ModelGhostSystem::Clear() {
    _modelghosts.clear();
    _modelghostcomplates.clear();
}
