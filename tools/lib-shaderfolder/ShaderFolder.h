#pragma once
// Makes the shaders of a folder of ".shader" files (the JSON the demo pack is packed from:
// {"name", "renderQueue", "properties": [{"name", "type"}]}), so the builders find them by name.
#include <string>
#include <vector>

class Shader;

namespace ShaderFolder {

// The shaders made, in file-name order; false with `error` set when the folder cannot be read,
// holds no ".shader" file, or a file is not a shader description.
bool LoadShaderFolder(const std::string& dir, std::vector<Shader*>& out, std::string& error);

}  // namespace ShaderFolder
