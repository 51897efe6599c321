/*
 * Holds material slots as weak references and gives out either the shared material or a private
 * copy made on first request. Private copies are also listed in copies_, which is how the renderer
 * recognises its own and destroys them at its end. Bounds come from the local box carried through
 * the object's matrix.
 */
#include "engine/Renderer.h"

#include "engine/Material.h"
#include "engine/Transform.h"

// copies_ is not copied from the source, so this renderer destroys only copies it made itself.
Renderer::Renderer(const Renderer& other)
    : Component(other),
      slots_(other.slots_),
      sortingOrder_(other.sortingOrder_),
      sortingLayerName_(other.sortingLayerName_),
      shadowCasting_(other.shadowCasting_),
      receiveShadows_(other.receiveShadows_),
      lightmapIndex_(other.lightmapIndex_),
      lightmapScaleOffset_(other.lightmapScaleOffset_) {
    // A slot holding the source's own copy gets its own copy now: the source's dies with the
    // source, and sharing it would let a tint on one reach the other.
    for (WeakRef<Material>& slot : slots_) {
        Material* m = slot.get();
        // Shared materials and empty slots stay as they are.
        if (!other.ownsMaterial(m)) continue;
        auto* copy = new Material(*m);
        copy->clearWriteLog();
        copies_.emplace_back(copy);
        slot = copy;
    }
}

Renderer::~Renderer() {
    for (const WeakRef<Material>& c : copies_) Object::destroyImmediate(c.get());
}

Material* Renderer::sharedMaterial() const {
    return slots_.empty() ? nullptr : slots_[0].get();
}

// Replaces the first slot only, creating it when there are none; further slots keep their
// materials.
void Renderer::setSharedMaterial(Material* m) {
    if (slots_.empty())
        slots_.emplace_back(m);
    else
        slots_[0] = m;
}

std::vector<Material*> Renderer::sharedMaterials() const {
    std::vector<Material*> out;
    out.reserve(slots_.size());
    for (const auto& s : slots_) out.push_back(s.get());
    return out;
}

void Renderer::setSharedMaterials(const std::vector<Material*>& ms) {
    slots_.assign(ms.begin(), ms.end());
}

bool Renderer::ownsMaterial(const Material* m) const {
    // Null must be refused here: a destroyed copy also reads null and would match.
    if (!m) return false;
    for (const auto& c : copies_)
        if (c.get() == m) return true;
    return false;
}

// The slot index must be in range. The first call swaps the copy into the slot, so later calls
// return that same copy; an empty slot gives null. Two slots sharing one material end up with two
// separate copies.
Material* Renderer::ownCopy(size_t slot) {
    Material* shared = slots_[slot].get();
    if (!shared || ownsMaterial(shared)) return shared;
    auto* copy = new Material(*shared);
    copy->setName(shared->name() + " (Instance)");
    // The copy's log records writes to the copy only.
    copy->clearWriteLog();
    // Copies of destroyed slots are gone already; forget them before adding.
    std::erase_if(copies_, [](const WeakRef<Material>& c) { return !c; });
    copies_.emplace_back(copy);
    slots_[slot] = copy;
    return copy;
}

Material* Renderer::material() {
    return slots_.empty() ? nullptr : ownCopy(0);
}

void Renderer::setMaterial(Material* m) {
    setSharedMaterial(m);
}

std::vector<Material*> Renderer::materials() {
    std::vector<Material*> out;
    out.reserve(slots_.size());
    for (size_t i = 0; i < slots_.size(); ++i) out.push_back(ownCopy(i));
    return out;
}

void Renderer::setMaterials(const std::vector<Material*>& ms) {
    setSharedMaterials(ms);
}

Bounds Renderer::transformBounds(const Bounds& local, const Matrix4x4& m) {
    const Vector3 mn = local.min(), mx = local.max();
    // Starts as a zero-size box at the first corner, so the world origin is not included by
    // accident.
    Bounds out(m.multiplyPoint3x4(mn), Vector3::zero());
    for (int i = 1; i < 8; ++i) {
        // The bits of i pick max or min per axis: 5 (binary 101) takes max x, min y, max z. All
        // eight corners are needed because rotation can make any of them the outermost.
        const Vector3 corner(i & 1 ? mx.x : mn.x, i & 2 ? mx.y : mn.y, i & 4 ? mx.z : mn.z);
        out.encapsulate(m.multiplyPoint3x4(corner));
    }
    return out;
}

Bounds Renderer::bounds() const {
    const Transform* t = transform();
    return t ? transformBounds(localBounds(), t->localToWorldMatrix()) : localBounds();
}
