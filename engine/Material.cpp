/*
 * Stores a material's property values in one map per kind, keyed by name, so the same name can
 * hold a float and a colour side by side. A named set writes its map and then passes the name to
 * logWrite, while a get looks the name up and falls back to a default without adding an entry. The
 * overloads that take an id first turn it into a name and then run the named setter. The shader is
 * asked only for its queue and its declared properties; setters don't check names against it.
 */
#include "engine/Material.h"

#include <algorithm>

#include "engine/EngineLog.h"
#include "engine/GpuData.h"
#include "engine/Shader.h"
#include "engine/Texture.h"

Material::Material(std::string name, Shader* shader) : Object(std::move(name)), shader_(shader) {}

// Drops any queue override, even when the same shader is set again. A custom queue must therefore
// be set after the shader: setRenderQueue(3000) followed by setShader(s) leaves the queue of s in
// force.
void Material::setShader(Shader* s) {
    shader_ = s;
    renderQueue_ = -1;
}

// Zero or more is an override and wins over the shader. Any negative value, not just -1, falls
// through to the shader's queue, or to 2000 when there is no shader.
int Material::renderQueue() const {
    if (renderQueue_ >= 0) return renderQueue_;
    Shader* s = shader_.get();
    return s ? s->renderQueue() : 2000;
}

// Answers for what the shader declares, not for what this material stores: a value set under an
// undeclared name is still kept, yet this returns false.
bool Material::hasProperty(std::string_view name) const {
    Shader* s = shader_.get();
    return s && s->hasProperty(name);
}

void Material::setFloat(const std::string& n, float v) {
    floats_[n] = v;
    logWrite(n);
}
void Material::setInt(const std::string& n, int v) {
    ints_[n] = v;
    logWrite(n);
}
void Material::setColor(const std::string& n, const Color& v) {
    colors_[n] = v;
    logWrite(n);
}
void Material::setVector(const std::string& n, const Vector4& v) {
    vectors_[n] = v;
    logWrite(n);
}
// Replaces only the texture of the slot, so a scale or offset set earlier survives. A new slot
// starts with scale (1, 1) and offset (0, 0).
void Material::setTexture(const std::string& n, Texture2D* t) {
    textures_[n].texture = t;
    logWrite(n);
}
// May run before a texture is set; the slot is then created with an empty texture.
void Material::setTextureScale(const std::string& n, Vector2 s) {
    textures_[n].scale = s;
    logWrite(n);
}
void Material::setTextureOffset(const std::string& n, Vector2 o) {
    textures_[n].offset = o;
    logWrite(n);
}

float Material::getFloat(const std::string& n) const {
    auto it = floats_.find(n);
    return it == floats_.end() ? 0.0f : it->second;
}
int Material::getInt(const std::string& n) const {
    auto it = ints_.find(n);
    return it == ints_.end() ? 0 : it->second;
}
Color Material::getColor(const std::string& n) const {
    auto it = colors_.find(n);
    return it == colors_.end() ? Color(0, 0, 0, 0) : it->second;
}
Vector4 Material::getVector(const std::string& n) const {
    auto it = vectors_.find(n);
    return it == vectors_.end() ? Vector4() : it->second;
}
// Null means either that no slot exists or that the slot has no texture; textureSlot tells the two
// apart.
Texture2D* Material::getTexture(const std::string& n) const {
    auto it = textures_.find(n);
    return it == textures_.end() ? nullptr : it->second.texture.get();
}
// The pointer leads into the map itself. Map entries stay in place when others are added, so later
// sets don't move it, but it must not outlive the material.
const Material::TextureSlot* Material::textureSlot(const std::string& n) const {
    auto it = textures_.find(n);
    return it == textures_.end() ? nullptr : &it->second;
}

Material::ValueNames Material::valueNames() const {
    ValueNames out;
    // std::map iterates in key order, which is what makes each list sorted. Matrices, texture
    // arrays and buffers are not listed.
    auto keys = [](const auto& map, std::vector<std::string>& to) {
        for (const auto& kv : map) to.push_back(kv.first);
    };
    keys(floats_, out.floats);
    keys(ints_, out.ints);
    keys(colors_, out.colors);
    keys(vectors_, out.vectors);
    keys(textures_, out.textures);
    return out;
}

// The check keeps each keyword in the list once, in the order of enabling, so a single disable is
// enough.
void Material::enableKeyword(const std::string& k) {
    if (!isKeywordEnabled(k)) keywords_.push_back(k);
}
void Material::disableKeyword(const std::string& k) {
    keywords_.erase(std::remove(keywords_.begin(), keywords_.end(), k), keywords_.end());
}
bool Material::isKeywordEnabled(const std::string& k) const {
    return std::find(keywords_.begin(), keywords_.end(), k) != keywords_.end();
}

void Material::setMatrix(const std::string& n, const Matrix4x4& m) {
    matrices_[n] = m;
    logWrite(n);
}
Matrix4x4 Material::getMatrix(const std::string& n) const {
    auto it = matrices_.find(n);
    return it == matrices_.end() ? Matrix4x4::identity() : it->second;
}
void Material::setTextureArray(const std::string& n, Texture2DArray* t) {
    textureArrays_[n] = t;
    logWrite(n);
}
Texture2DArray* Material::getTextureArray(const std::string& n) const {
    auto it = textureArrays_.find(n);
    return it == textureArrays_.end() ? nullptr : it->second.get();
}
void Material::setBuffer(const std::string& n, ComputeBuffer* b) {
    buffers_[n] = b;
    logWrite(n);
}
ComputeBuffer* Material::getBuffer(const std::string& n) const {
    auto it = buffers_.find(n);
    return it == buffers_.end() ? nullptr : it->second.get();
}

namespace {
// Logs the error itself, so the callers below only have to skip the write on null.
const std::string* idName(const Material& m, int id) {
    const std::string* n = Shader::propertyName(id);
    if (!n)
        EngineLog::error("material " + m.name() + ": property id " + std::to_string(id) +
                         " is unknown; nothing is set");
    return n;
}
}  // namespace

// Passing *n, a string, picks the named overload, so the write is logged under the property's name
// just like a named one.
void Material::setTexture(int id, Texture2D* t) {
    if (const std::string* n = idName(*this, id)) setTexture(*n, t);
}
void Material::setTextureScale(int id, Vector2 s) {
    if (const std::string* n = idName(*this, id)) setTextureScale(*n, s);
}
void Material::setTextureOffset(int id, Vector2 o) {
    if (const std::string* n = idName(*this, id)) setTextureOffset(*n, o);
}
