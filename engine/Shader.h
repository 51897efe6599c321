// Shaders (name, declared properties, default render queue), the catalogue that finds them by name,
// and shader variant collections that warm the variants they list.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Object.h"

enum class ShaderPropertyType : uint8_t { Float = 1, Range = 2, Color = 3, Vector = 4, Texture = 5, Int = 6 };

class Shader : public Object {
public:
    struct Property {
        std::string name;
        ShaderPropertyType type = ShaderPropertyType::Float;
    };
    Shader(std::string name, int renderQueue, std::vector<Property> properties);
    ~Shader() override;

    int renderQueue() const { return renderQueue_; }
    const std::vector<Property>& properties() const { return properties_; }
    bool hasProperty(std::string_view name) const;
    // Variants prepared by a warm-up (keyword sets joined by spaces).
    const std::vector<std::string>& warmedVariants() const { return warmed_; }
    void warmVariant(std::string keywords);

    // The catalogue: every shader alive, found by exact name (the first made wins).
    static Shader* find(std::string_view name);
    static size_t catalogueSize();

    // A number for a property name, the same for the same name all run long: 1, 2, ... in order of
    // first ask; 0 for the empty name.
    static int propertyToId(std::string_view name);
    // The name of an id handed out, or null.
    static const std::string* propertyName(int id);

private:
    int renderQueue_;
    std::vector<Property> properties_;
    std::vector<std::string> warmed_;
};

class ShaderVariantCollection : public Object {
public:
    struct Variant {
        std::string shaderName;
        std::vector<std::string> keywords;
    };
    ShaderVariantCollection(std::string name, std::vector<Variant> variants)
        : Object(std::move(name)), variants_(std::move(variants)) {}
    const std::vector<Variant>& variants() const { return variants_; }
    size_t shaderCount() const;
    // Prepares every listed variant of every shader found in the catalogue.
    void warmUp();
    bool isWarmedUp() const { return warmedUp_; }

private:
    std::vector<Variant> variants_;
    bool warmedUp_ = false;
};
