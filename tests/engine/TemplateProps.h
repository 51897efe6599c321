// Typed template properties for tests that write templates with the packer's template writer.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/ComponentTypes.h"

namespace TemplateProps {

// Sets only the name and type tag, so the value members stay as TemplateProperty initialises them.
// The other builders start here and then fill the member that goes with their tag.
inline TemplateProperty Prop(std::string name, TemplatePropertyType type) {
    TemplateProperty p;
    p.name = std::move(name);
    p.type = type;
    return p;
}
// The floats are moved in as given and their number isn't checked, so the caller decides how many
// components the property has.
inline TemplateProperty Vec(std::string name, std::vector<float> v) {
    TemplateProperty p = Prop(std::move(name), TemplatePropertyType::Vector);
    p.v = std::move(v);
    return p;
}
inline TemplateProperty Num(std::string name, float f) {
    TemplateProperty p = Prop(std::move(name), TemplatePropertyType::Float);
    p.f = f;
    return p;
}
inline TemplateProperty Int(std::string name, int32_t i) {
    TemplateProperty p = Prop(std::move(name), TemplatePropertyType::Int);
    p.i = i;
    return p;
}
inline TemplateProperty Flag(std::string name, bool b) {
    TemplateProperty p = Prop(std::move(name), TemplatePropertyType::Bool);
    p.b = b;
    return p;
}
// A text, or an asset name with TemplatePropertyType::AssetRef.
inline TemplateProperty Str(std::string name, std::string s,
                            TemplatePropertyType type = TemplatePropertyType::String) {
    // The tag isn't checked against the text: whatever type is passed, the value lands in s.
    TemplateProperty p = Prop(std::move(name), type);
    p.s = std::move(s);
    return p;
}
// The index shares member i with Int, so the ObjectRef tag alone tells a reference from a plain
// number.
inline TemplateProperty Ref(std::string name, int32_t index) {
    TemplateProperty p = Prop(std::move(name), TemplatePropertyType::ObjectRef);
    p.i = index;
    return p;
}

}  // namespace TemplateProps
