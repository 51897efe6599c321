/*
 * Copies profiles deeply and finds or adds their effect settings by kind name, handing known names
 * to the typed add so that a repeated request returns the existing entry.
 */
#include "engine/PostProcessing.h"

// Each entry is cloned through copy(), which keeps its concrete type and enabled flag; the two
// profiles share no settings.
PostProcessProfile::PostProcessProfile(const PostProcessProfile& o) {
    for (const auto& s : o.settings_) settings_.push_back(s->copy());
}

PostProcessProfile& PostProcessProfile::operator=(const PostProcessProfile& o) {
    // Without this test, self-assignment would clear the very list it is about to copy.
    if (this != &o) {
        settings_.clear();
        for (const auto& s : o.settings_) settings_.push_back(s->copy());
    }
    return *this;
}

PostProcessEffectSettings* PostProcessProfile::add(std::string_view kind) {
    if (kind == Bloom::kKind) return add<Bloom>();
    if (kind == ChromaticAberration::kKind) return add<ChromaticAberration>();
    if (kind == ColorGrading::kKind) return add<ColorGrading>();
    if (kind == Vignette::kKind) return add<Vignette>();
    return nullptr;
}

PostProcessEffectSettings* PostProcessProfile::get(std::string_view kind) const {
    for (const auto& s : settings_)
        if (s->kind() == kind) return s.get();
    return nullptr;
}
