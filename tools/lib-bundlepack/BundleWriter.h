// Writes bundles in the engine's format (engine/AssetBundle.h, docs/formats.md) and encodes the
// payloads of each asset kind.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/AssetBundle.h"
#include "engine/ComponentTypes.h"

class BundleWriter {
public:
    // Names are stored lower case. A second entry of the same name replaces the first.
    void add(std::string name, AssetKind kind, std::string payload, bool compress = false);
    size_t size() const { return entries_.size(); }
    // The whole bundle file.
    std::string build() const;
    // Writes build() to path (folders made); false with *error on failure.
    bool writeFile(const std::string& path, std::string* error = nullptr) const;

private:
    struct Item {
        std::string name;
        AssetKind kind;
        std::string payload;
        bool compress;
    };
    std::vector<Item> entries_;
};

// One object of a template tree, as the packer and tests build it.
struct TemplateNode {
    std::string name;
    int layer = 0;
    bool active = true;
    float position[3] = {0, 0, 0};
    float rotation[4] = {0, 0, 0, 1};
    float scale[3] = {1, 1, 1};
    struct Component {
        std::string type;
        std::vector<TemplateProperty> properties;
    };
    std::vector<Component> components;
    std::vector<TemplateNode> children;
};

namespace AssetEncode {
// A template (one root) or a scene (any number of roots). Object references inside properties
// are pre-order indices over all roots.
std::string Template(const std::vector<TemplateNode>& roots);
std::string Shader(const std::string& name, int renderQueue,
                   const std::vector<std::pair<std::string, uint8_t>>& properties);
std::string ShaderVariants(const std::vector<std::pair<std::string, std::vector<std::string>>>& variants);
struct MaterialProperty {
    std::string name;
    uint8_t type = 1;  // 1 float, 2 int, 3 colour, 4 vector, 5 texture
    float values[4] = {0, 0, 0, 0};
    int32_t intValue = 0;
    std::string texture;
    float scaleOffset[4] = {1, 1, 0, 0};
};
std::string Material(const std::string& shaderName, int renderQueue,
                     const std::vector<MaterialProperty>& props, const std::vector<std::string>& keywords);
// Image file bytes (PNG, TGA, JPG) decoded when loaded.
std::string TextureImage(const std::string& fileBytes, uint8_t wrapMode = 0);
struct SpriteRecord {
    std::string name;
    float rect[4] = {0, 0, 0, 0};
    float pivot[2] = {0.5f, 0.5f};
};
std::string SpriteAtlas(const std::string& tag, const std::string& textureAsset,
                        const std::vector<SpriteRecord>& sprites);
std::string Manifest(const std::vector<std::pair<std::string, std::vector<std::string>>>& bundles);
std::string Data(const std::string& typeName, const std::string& bytes);
}  // namespace AssetEncode
