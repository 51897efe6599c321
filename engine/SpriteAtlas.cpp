/*
 * Computes texture fractions for sprites, keeps the sprites of an atlas, and connects requests for
 * atlases with the code that supplies them. A request passes to the request handlers with an
 * answer callback; answering registers the atlas, which tells the registration listeners, and then
 * calls the requester back. Handlers and known atlases live in one shared state that holds atlases
 * weakly, so registering one does not keep it alive.
 */
#include "engine/SpriteAtlas.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/Engine.h"
#include "engine/EngineLog.h"

void Sprite::setBorder(const Vector4& b) {
    // All four widths are checked before any is stored, so a refused border leaves the old one
    // whole. The negated comparison also catches NaN.
    for (int i = 0; i < 4; ++i) {
        if (!(b[i] >= 0.0f) || !std::isfinite(b[i])) {
            EngineLog::error("sprite " + name() +
                             ": a border width must be finite and not negative; unchanged");
            return;
        }
    }
    border_ = b;
}

Vector4 Sprite::outerUV() const {
    Texture2D* t = texture();
    if (!t || t->width() <= 0 || t->height() <= 0) return {0, 0, 1, 1};
    const float w = static_cast<float>(t->width()), h = static_cast<float>(t->height());
    return {rect_.x / w, rect_.y / h, (rect_.x + rect_.width) / w, (rect_.y + rect_.height) / h};
}

Vector4 Sprite::innerUV() const {
    Texture2D* t = texture();
    if (!t || t->width() <= 0 || t->height() <= 0) return {0, 0, 1, 1};
    const float w = static_cast<float>(t->width()), h = static_cast<float>(t->height());
    // Right and top widths are taken off the far edges. In a 256 x 128 texture, rect (64, 32, 32,
    // 32) with border (8, 4, 8, 4) gives (72/256, 36/128, 88/256, 60/128).
    return {(rect_.x + border_.x) / w, (rect_.y + border_.y) / h, (rect_.x + rect_.width - border_.z) / w,
            (rect_.y + rect_.height - border_.w) / h};
}

// Pointers handed out by addSprite or getSprite must not be used once the atlas is gone.
SpriteAtlas::~SpriteAtlas() {
    for (Sprite* s : sprites_) Object::destroyImmediate(s);
}

Sprite* SpriteAtlas::addSprite(std::string name, Texture2D* texture, Rect rect, Vector2 pivot) {
    sprites_.push_back(new Sprite(std::move(name), texture, rect, pivot));
    return sprites_.back();
}

// Names are not checked for duplicates when added; the first sprite added under a name is the one
// found.
Sprite* SpriteAtlas::getSprite(std::string_view name) const {
    for (Sprite* s : sprites_) {
        if (s->name() == name) return s;
    }
    return nullptr;
}

namespace {
struct BindingState {
    int nextId = 1;
    std::map<int, SpriteAtlasBinding::RequestHandler> requests;
    std::map<int, SpriteAtlasBinding::RegisteredHandler> registrations;
    std::vector<WeakRef<SpriteAtlas>> atlases;
};
// The first use creates the state and adds the engine reset hook exactly once.
BindingState& state() {
    static BindingState s;
    static bool hooked = [] {
        Engine::addResetHook([] { SpriteAtlasBinding::reset(); });
        return true;
    }();
    (void)hooked;
    return s;
}
}  // namespace

int SpriteAtlasBinding::addRequestHandler(RequestHandler h) {
    // Both kinds of handler draw from one counter, and reset leaves it running, so an old id
    // cannot remove a later subscription.
    int id = state().nextId++;
    state().requests.emplace(id, std::move(h));
    return id;
}
void SpriteAtlasBinding::removeRequestHandler(int id) {
    state().requests.erase(id);
}
int SpriteAtlasBinding::addRegisteredHandler(RegisteredHandler h) {
    int id = state().nextId++;
    state().registrations.emplace(id, std::move(h));
    return id;
}
void SpriteAtlasBinding::removeRegisteredHandler(int id) {
    state().registrations.erase(id);
}
size_t SpriteAtlasBinding::requestHandlerCount() {
    return state().requests.size();
}
size_t SpriteAtlasBinding::registeredHandlerCount() {
    return state().registrations.size();
}

bool SpriteAtlasBinding::requestAtlas(const std::string& tag, AtlasCallback onAtlas) {
    if (state().requests.empty()) return false;
    // The atlas is registered before onAtlas runs, so the callback can already find it by tag. A
    // null answer skips registration but still reaches the callback.
    AtlasCallback answer = [onAtlas](SpriteAtlas* atlas) {
        if (atlas) registerAtlas(atlas);
        if (onAtlas) onAtlas(atlas);
    };
    // A copy: a handler may subscribe or unsubscribe while it runs.
    auto handlers = state().requests;
    // Each handler is asked, in order of subscription, so onAtlas may run more than once. True
    // means that somebody was asked, not that an atlas came.
    for (auto& [id, h] : handlers) h(tag, answer);
    return true;
}

void SpriteAtlasBinding::registerAtlas(SpriteAtlas* atlas) {
    if (!atlas) return;
    auto& list = state().atlases;
    list.erase(std::remove_if(list.begin(), list.end(), [](const WeakRef<SpriteAtlas>& r) { return !r; }),
               list.end());
    // An atlas already known is not listed twice, but the listeners below are told again.
    if (std::find(list.begin(), list.end(), WeakRef<SpriteAtlas>(atlas)) == list.end())
        list.emplace_back(atlas);
    auto handlers = state().registrations;
    for (auto& [id, h] : handlers) h(atlas);
}

SpriteAtlas* SpriteAtlasBinding::registered(std::string_view tag) {
    for (const auto& r : state().atlases) {
        if (SpriteAtlas* a = r.get(); a && a->tag() == tag) return a;
    }
    return nullptr;
}

void SpriteAtlasBinding::reset() {
    state().requests.clear();
    state().registrations.clear();
    state().atlases.clear();
}
