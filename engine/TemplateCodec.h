// Templates (object trees with their components) and scenes (sets of root trees) in the engine's
// own binary form; see docs/formats.md. Templates read from bundles rest, inactive, under one
// hidden holder object, so none of their hooks run and no look-up finds them.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class Object;
class SceneObject;
class Transform;

class TemplateCodec {
public:
    // Builds every root tree of the data under parent (or at the root of the active scene).
    // On bad data nothing is left behind, false is answered and *error says why.
    static bool decode(std::string_view data, Transform* parent,
                       const std::function<Object*(const std::string&)>& resolveAsset,
                       std::vector<SceneObject*>& roots, std::string* error);

    // The inactive object that holds templates; made again after it was destroyed.
    static SceneObject* holder();
};
