// Post-processing as data: a layer component on a camera's object switches the stack for that
// camera, and a volume component holds a profile of effect settings, each with an enabled flag.
// Nothing renders; the flags are kept for whoever reads them.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/Component.h"

class PostProcessEffectSettings {
public:
    virtual ~PostProcessEffectSettings() = default;
    virtual std::string_view kind() const = 0;
    virtual std::unique_ptr<PostProcessEffectSettings> copy() const = 0;
    bool enabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }

private:
    bool enabled_ = true;
};

template <class Self>
class PostProcessEffect : public PostProcessEffectSettings {
public:
    std::unique_ptr<PostProcessEffectSettings> copy() const override {
        return std::make_unique<Self>(static_cast<const Self&>(*this));
    }
};

class Bloom : public PostProcessEffect<Bloom> {
public:
    static constexpr std::string_view kKind = "Bloom";
    std::string_view kind() const override { return kKind; }
};
class ChromaticAberration : public PostProcessEffect<ChromaticAberration> {
public:
    static constexpr std::string_view kKind = "ChromaticAberration";
    std::string_view kind() const override { return kKind; }
};
class ColorGrading : public PostProcessEffect<ColorGrading> {
public:
    static constexpr std::string_view kKind = "ColorGrading";
    std::string_view kind() const override { return kKind; }
};
class Vignette : public PostProcessEffect<Vignette> {
public:
    static constexpr std::string_view kKind = "Vignette";
    std::string_view kind() const override { return kKind; }
};

// The effects of a volume, at most one of each kind. Settings live as long as their profile.
class PostProcessProfile {
public:
    PostProcessProfile() = default;
    PostProcessProfile(const PostProcessProfile& o);
    PostProcessProfile& operator=(const PostProcessProfile& o);

    // The settings of that kind, made when absent.
    template <class T>
    T* add() {
        if (T* have = get<T>()) return have;
        settings_.push_back(std::make_unique<T>());
        return static_cast<T*>(settings_.back().get());
    }
    // By kind name ("Bloom", "ChromaticAberration", "ColorGrading", "Vignette"); null for another.
    PostProcessEffectSettings* add(std::string_view kind);
    template <class T>
    T* get() const {
        for (const auto& s : settings_)
            if (s->kind() == T::kKind) return static_cast<T*>(s.get());
        return nullptr;
    }
    PostProcessEffectSettings* get(std::string_view kind) const;

private:
    std::vector<std::unique_ptr<PostProcessEffectSettings>> settings_;
};

class PostProcessLayer : public Behaviour {
    ENGINE_COMPONENT(PostProcessLayer)
    ENGINE_CLONEABLE(PostProcessLayer)
};

class PostProcessVolume : public Behaviour {
    ENGINE_COMPONENT(PostProcessVolume)
    ENGINE_CLONEABLE(PostProcessVolume)
public:
    PostProcessProfile& profile() { return profile_; }
    const PostProcessProfile& profile() const { return profile_; }

private:
    PostProcessProfile profile_;
};
