/*
 * Gives the material builders shared helpers to look up a shader, pick a destination blend, and
 * name and create a material. NextMaterialName raises the texture node's use count, so call it
 * once per material made. NewMaterial hands a null shader on when FindShader finds none.
 */
#include "model_format/CVornPrefabManagerEngineMaterialSupport.h"

#include "core/Logger.h"
#include "engine/Material.h"
#include "engine/Shader.h"
#include "model_format/CVornPrefabManagerEngine.h"

namespace XFILE::ImportMaterial {

Shader* FindShader(const std::string& name) {
    Shader* s = Shader::find(name);
    if (!s) Logger::LogError("model import: shader \"" + name + "\" is not in the shader catalogue");
    return s;
}

int32_t EffectDstBlend(uint32_t keyBlend, uint32_t materialFlag) {
    // These bits are tested before the add bit and win over it: keyBlend 0x140000 gives 10, while
    // 0x40000 alone gives 1 if materialFlag lacks 0x8000.
    if ((keyBlend & 0x2a0000u) || (materialFlag & 0x8000u) || (keyBlend & 0x100000u)) return 10;
    return (keyBlend & 0x40000u) ? 1 : 10;
}

void LogMissingTexture(BuildingSetting* pSetting, int32_t textureId) {
    const NodeTexture* node = pSetting->TextureNode(textureId);
    Logger::LogError(std::string("贴图不存在:") +
                     (node ? node->AbsPath : "texture " + std::to_string(textureId)));
}

std::string NextMaterialName(BuildingSetting* pSetting, int32_t textureId) {
    NodeTexture* node = pSetting->TextureNode(textureId);
    if (!node) return "texture" + std::to_string(textureId) + ".mat";
    ++node->iUsed;
    return node->name + "_" + std::to_string(node->iUsed) + ".mat";
}

Material* NewMaterial(BuildingSetting* pSetting, const std::string& name, const std::string& shaderName) {
    return CVornPrefabManagerEngine::NewAsset<Material>(pSetting, name, FindShader(shaderName));
}

}  // namespace XFILE::ImportMaterial
