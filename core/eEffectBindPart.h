#pragma once
// Attach slots of a unit and its model, by body part: shared by the model component, the units
// and the effect records (the "bind" and "targetbind" keys).
#include <cstdint>

enum eEffectBindPart : int32_t {
    eEffectBindPart_Body = 0,
    eEffectBindPart_Head = 1,
    eEffectBindPart_LeftHand = 2,
    eEffectBindPart_RightHand = 3,
    eEffectBindPart_Foot = 4,
    eEffectBindPart_Back = 5,
    eEffectBindPart_Spray = 6,
    eEffectBindPart_Weapon = 7,
    eEffectBindPart_Bone = 8,
    eEffectBindPartMax = 9,
};
