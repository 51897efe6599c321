#pragma once
// Small rules the material builders of the importer share: shader look-up, the blend choice of
// effect materials, the missing-texture line and the naming of made materials.
#include <cstdint>
#include <string>

#include "model_format/BuildingSetting.h"

class Material;
class Shader;
class Texture2D;

namespace XFILE::ImportMaterial {

// Texture ids are stored unsigned; -1 (all bits set) means none.
inline int32_t TextureId(uint32_t stored) {
    return static_cast<int32_t>(stored);
}

// The shader of that name from the catalogue; null (logged) when the catalogue lacks it, so the
// material is still made and keeps its properties.
Shader* FindShader(const std::string& name);

// "_DstBlend" of effect, billboard materials: 10 (alpha blend) for blend or modulate bits or an
// alpha-tested material, else 1 (additive) for the add bit, else 10.
int32_t EffectDstBlend(uint32_t keyBlend, uint32_t materialFlag);

// Logs "贴图不存在:" and the texture's path (or its id, when the model has no such texture).
void LogMissingTexture(BuildingSetting* pSetting, int32_t textureId);

// Counts one more material made from the texture of `textureId` and answers the material's name:
// texture name + "_" + use count + ".mat"; "texture<id>.mat" when the model has no such texture.
std::string NextMaterialName(BuildingSetting* pSetting, int32_t textureId);

// Makes an import-owned material with the named shader (see FindShader).
Material* NewMaterial(BuildingSetting* pSetting, const std::string& name, const std::string& shaderName);

}  // namespace XFILE::ImportMaterial
