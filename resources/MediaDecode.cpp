/*
 * Turns loaded bytes into new textures and audio clips. The extension, compared in lower case,
 * decides whether a texture is decoded or keeps its encoded bytes; audio keeps its bytes whatever
 * the extension. Query and fragment are cut first, so "a/Hero.PNG?v=2" is decoded as png and names
 * its object "Hero".
 */
#include "resources/MediaDecode.h"

#include <algorithm>
#include <cctype>

#include "core/Logger.h"
#include "engine/AudioClip.h"
#include "engine/Texture.h"

namespace Saroq::MediaDecode {

namespace {
std::string LowerExtension(const std::string& url) {
    std::string path = url.substr(0, url.find_first_of("?#"));
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder, so "v1.2/hero" has no extension and its
    // texture stays encoded.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}
}  // namespace

std::string ObjectName(const std::string& url) {
    std::string path = url.substr(0, url.find_first_of("?#"));
    const size_t slash = path.find_last_of('/');
    if (slash != std::string::npos) path.erase(0, slash + 1);
    const size_t dot = path.find_last_of('.');
    if (dot != std::string::npos) path.erase(dot);
    return path;
}

Object* TextureFromBytes(const std::string& url, const std::string& bytes) {
    const std::string ext = LowerExtension(url);
    if (ext != "png" && ext != "jpg" && ext != "tga") {
        auto* t = new Texture2D(ObjectName(url), 0, 0, TextureFormat::Encoded);
        t->loadRawData(bytes);
        return t;
    }
    auto* t = new Texture2D(ObjectName(url), 0, 0);
    if (!t->loadImage(bytes)) {
        // The texture already exists as an engine object, so returning null alone would leave an
        // empty one behind.
        Object::destroyImmediate(t);
        Logger::LogError("texture does not decode: " + url + " (" + std::to_string(bytes.size()) + " bytes)");
        return nullptr;
    }
    return t;
}

Object* AudioClipFromBytes(const std::string& url, const std::string& bytes) {
    if (bytes.empty()) {
        Logger::LogError("audio clip has no bytes: " + url);
        return nullptr;
    }
    return new AudioClip(ObjectName(url), bytes);
}

}  // namespace Saroq::MediaDecode
