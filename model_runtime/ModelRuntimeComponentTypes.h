#pragma once
// The model runtime's component types that bundle templates carry, registered by the program at
// start-up (after the engine's own): "CVornManager", the two drivers "CvornAnimationFull" and
// "CvornAnimationUpperAndLower", the task controllers "CvornMdxAnimFull" and
// "CvornMdxAnimUpperAndLower", "CVornEffectMeshMaterialChange", the material effects
// "PlayerMatEffect" and "MonsterMatEffect", "PlayerShadow", the viewer controls
// "CVornEffectManagerUI", and (RegisterTrackTypes, run by Register) the track owners
// "CVornEffectManagerMesh", "CVornEffectManagerParticle", "CVornEffectManagerRibbon", the bone dye
// "CVornEffectBoneDye" and the GPU-skinned driver "CGPUAnimationCtrl" (see docs/formats.md for
// their properties).

class ModelRuntimeComponentTypes {
public:
    static void Register();

private:
    static void RegisterTrackTypes();
};
