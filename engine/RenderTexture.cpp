/*
 * Recycles temporary render textures through one static pool of weak references. A pooled texture
 * stays listed while in use and after release; only its released flag tells the two apart.
 * Destroying a temporary makes its destructor edit the pool, so code that destroys several must
 * not be iterating the pool itself.
 */
#include "engine/RenderTexture.h"

#include <algorithm>
#include <vector>

#include "engine/Engine.h"
#include "engine/EngineLog.h"

namespace {
// Rounds down to a supported depth: 20 becomes 16, 15 or less becomes 0.
int depthBitsFrom(int bits) {
    if (bits >= 32) return 32;
    if (bits >= 24) return 24;
    if (bits >= 16) return 16;
    return 0;
}

RenderTextureFormat resolved(RenderTextureFormat f) {
    return f == RenderTextureFormat::Default ? RenderTextureFormat::RGBA32 : f;
}

std::vector<WeakRef<RenderTexture>>& pool() {
    static std::vector<WeakRef<RenderTexture>> p;
    static const bool hooked = [] {
        Engine::addResetHook([] {
            std::vector<WeakRef<RenderTexture>> all;
            // Empties the pool first, so destructors erasing their entries do not disturb the loop
            // below.
            all.swap(pool());
            for (auto& r : all) Object::destroyImmediate(r.get());
        });
        return true;
    }();
    (void)hooked;
    return p;
}
}  // namespace

RenderTexture::RenderTexture(std::string name, int width, int height, int depthBits,
                             RenderTextureFormat format)
    : Object(std::move(name)),
      width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      depthBits_(depthBitsFrom(depthBits)),
      format_(resolved(format)) {}

RenderTexture::~RenderTexture() {
    if (!temporary_) return;
    auto& p = pool();
    // Drops this texture's entry along with those whose texture is already gone.
    std::erase_if(p, [this](const WeakRef<RenderTexture>& r) { return !r || r.get() == this; });
}

RenderTexture* RenderTexture::getTemporary(int width, int height, int depthBits, RenderTextureFormat format) {
    // Normalised just as the constructor does, or a request would miss its match: a depth of 20 is
    // stored as 16.
    const int w = std::max(width, 1), h = std::max(height, 1), d = depthBitsFrom(depthBits);
    const RenderTextureFormat f = resolved(format);
    for (const auto& r : pool()) {
        RenderTexture* t = r.get();
        if (t && t->released_ && t->width_ == w && t->height_ == h && t->depthBits_ == d && t->format_ == f) {
            t->released_ = false;
            return t;
        }
    }
    auto* t = new RenderTexture(
        "TempBuffer " + std::to_string(pool().size()) + " " + std::to_string(w) + "x" + std::to_string(h), w,
        h, d, f);
    t->temporary_ = true;
    pool().emplace_back(t);
    return t;
}

bool RenderTexture::releaseTemporary(RenderTexture* rt) {
    if (!rt || !rt->temporary_ || rt->released_) {
        EngineLog::error("releaseTemporary: " + (rt ? rt->name() : std::string("null")) +
                         " is not a temporary render texture in use");
        return false;
    }
    // Only marks the texture as free; it lives on, and a second release is refused until
    // getTemporary() hands it out again.
    rt->released_ = true;
    return true;
}

size_t RenderTexture::releaseUnusedTemporaries() {
    // Collected first, because each destruction may erase entries from the pool.
    std::vector<RenderTexture*> drop;
    for (const auto& r : pool())
        if (RenderTexture* t = r.get(); t && t->released_) drop.push_back(t);
    for (RenderTexture* t : drop) Object::destroyImmediate(t);
    return drop.size();
}

size_t RenderTexture::temporaryCount() {
    size_t n = 0;
    for (const auto& r : pool()) n += r ? 1 : 0;
    return n;
}

size_t RenderTexture::releasedTemporaryCount() {
    size_t n = 0;
    for (const auto& r : pool()) n += (r && r->released_) ? 1 : 0;
    return n;
}
