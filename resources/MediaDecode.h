#pragma once
// The engine objects the download queue makes of texture and audio bytes. Each answer is a new
// engine object owned by the engine (see LoadValue::object), or null with the failure logged.
#include <string>

class Object;

namespace Saroq::MediaDecode {

// "png", "jpg" and "tga" decode to RGBA32 pixels; bytes that do not decode are an error. Other
// texture kinds ("dds") keep their bytes unchanged in a texture of format Encoded and size 0 x 0.
Object* TextureFromBytes(const std::string& url, const std::string& bytes);
// The encoded sound bytes, kept as they are; no bytes is an error.
Object* AudioClipFromBytes(const std::string& url, const std::string& bytes);
// The file name of url without folders, query and extension: the made object's name.
std::string ObjectName(const std::string& url);

}  // namespace Saroq::MediaDecode
