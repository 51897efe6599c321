// The mesh asset's bytes in bundles (docs/formats.md, "mesh"). Shared by the bundle reader and the
// packer, so both sides agree on one layout.
#pragma once

#include <memory>
#include <string>

class Mesh;

namespace MeshCodec {
std::string encode(const Mesh& mesh);
// A mesh named name, or null with *why set when the bytes are cut short, carry trailing bytes, or
// fail a check of the mesh itself (an index past the vertices, a non-finite position, attribute
// lengths that differ from the vertex count).
std::unique_ptr<Mesh> decode(const std::string& name, const std::string& bytes, std::string* why);
}  // namespace MeshCodec
