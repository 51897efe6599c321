// The JSON source of a mesh asset (".mesh", docs/formats.md) turned into the mesh asset's bytes.
#pragma once

#include <rapidjson/document.h>

#include <string>

namespace MeshSource {
// The encoded mesh, or false with *error saying what is wrong (the mesh's own checks apply: an
// index past the vertices, a non-finite position, attributes of the wrong length).
bool encode(const rapidjson::Value& doc, const std::string& name, std::string& out, std::string* error);
}  // namespace MeshSource
