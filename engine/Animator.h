// The animator: the component a playable graph's animation output writes into (its object is
// the root the clips' paths are resolved from), with the update and culling settings and a table
// of named parameters that scripts and behaviours set. There is no state-machine controller: a
// graph (or nothing) drives it. Avatar masks name the transforms a layer may animate. Main
// thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Component.h"

class Transform;

enum class AnimatorUpdateMode : uint8_t { Normal, AnimatePhysics, UnscaledTime };
enum class AnimatorCullingMode : uint8_t { AlwaysAnimate, CullUpdateTransforms, CullCompletely };

class Animator : public Behaviour {
    ENGINE_COMPONENT(Animator)
    ENGINE_CLONEABLE(Animator)
public:
    AnimatorUpdateMode updateMode() const { return updateMode_; }
    void setUpdateMode(AnimatorUpdateMode m) { updateMode_ = m; }
    AnimatorCullingMode cullingMode() const { return cullingMode_; }
    void setCullingMode(AnimatorCullingMode m) { cullingMode_ = m; }

    // The id of a parameter name: the same for the same text, in every run.
    static int stringToHash(std::string_view name);

    // Parameters by id; unset ones read false / 0. A trigger stays set until reset.
    void setBool(int id, bool v) { params_[id] = v ? 1.0f : 0.0f; }
    bool getBool(int id) const { return value(id) != 0.0f; }
    void setFloat(int id, float v) { params_[id] = v; }
    float getFloat(int id) const { return value(id); }
    void setInteger(int id, int v) { params_[id] = static_cast<float>(v); }
    int getInteger(int id) const { return static_cast<int>(value(id)); }
    void setTrigger(int id) { params_[id] = 1.0f; }
    void resetTrigger(int id) { params_[id] = 0.0f; }
    void setBool(std::string_view name, bool v) { setBool(stringToHash(name), v); }
    bool getBool(std::string_view name) const { return getBool(stringToHash(name)); }

private:
    float value(int id) const {
        auto it = params_.find(id);
        return it == params_.end() ? 0.0f : it->second;
    }
    AnimatorUpdateMode updateMode_ = AnimatorUpdateMode::Normal;
    AnimatorCullingMode cullingMode_ = AnimatorCullingMode::CullUpdateTransforms;
    std::unordered_map<int, float> params_;
};

// Transform paths (relative to an animator's object, "" for the object itself) with an active
// flag each. A mask with no paths lets every transform through; otherwise a transform is
// animated when its path is listed and active.
class AvatarMask {
public:
    int transformCount() const { return static_cast<int>(paths_.size()); }
    const std::string& transformPath(int i) const { return paths_.at(static_cast<size_t>(i)).path; }
    bool transformActive(int i) const { return paths_.at(static_cast<size_t>(i)).active; }
    void setTransformActive(int i, bool on) { paths_.at(static_cast<size_t>(i)).active = on; }
    // Adds (or re-activates) a path.
    void addTransformPath(std::string path, bool active = true);
    // Adds the path of t below root, and with recursive those of all its descendants. Nothing
    // when t is not root or below it.
    void addTransformPath(const Transform* root, const Transform* t, bool recursive = true);
    // Whether the transform at path is animated through this mask.
    bool admits(std::string_view path) const;

private:
    struct Entry {
        std::string path;
        bool active;
    };
    std::vector<Entry> paths_;
};
