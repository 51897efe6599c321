#pragma once
// The toon shader family's mobile variants are told apart from the effect shaders by the folder
// their names sit in. Their colour lives in "_BaseColor" and the two shade colours, with
// "_Tweak_transparency" for alpha; every other shader of a built model tints "_diffusecolor".
#include <string_view>

#include "engine/Color.h"
#include "engine/Material.h"

namespace XVornEffectManager {

inline constexpr std::string_view kToonMobileFolder = "Mobile/Toon/";

inline bool IsToonMobileShader(const Material* m) {
    return m && m->shader() && m->shader()->name().find(kToonMobileFolder) != std::string::npos;
}

// Writes a tint colour the way the material's shader family reads it.
inline void ApplyTint(Material* m, bool toon, const Color& c) {
    if (!m) return;
    if (toon) {
        m->setColor("_BaseColor", c);
        m->setColor("_1st_ShadeColor", c);
        m->setColor("_2nd_ShadeColor", c);
        m->setFloat("_Tweak_transparency", c.a - 1.0f);
    } else {
        m->setColor("_diffusecolor", c);
    }
}

}  // namespace XVornEffectManager
