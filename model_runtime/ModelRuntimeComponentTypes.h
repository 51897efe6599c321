#pragma once
// The model runtime's component types that bundle templates carry, registered by the program at
// start-up (after the engine's own): "CVornManager", the two drivers "CvornAnimationFull" and
// "CvornAnimationUpperAndLower", the task controllers "CvornMdxAnimFull" and
// "CvornMdxAnimUpperAndLower", "CVornEffectMeshMaterialChange", the material effects
// "PlayerMatEffect" and "MonsterMatEffect", and "PlayerShadow" (see docs/formats.md for their
// properties).

class ModelRuntimeComponentTypes {
public:
    static void Register();
};
