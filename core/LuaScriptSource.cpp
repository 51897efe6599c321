/*
 * Two readers share one contract: a script that cannot be found and one that is empty both come
 * back as nullopt, so callers need a single test before using the bytes.
 */
#include "core/LuaScriptSource.h"

#include <fstream>
#include <sstream>

#include "engine/TextAsset.h"
#include "resources/AssetsManager.h"

std::optional<std::string> BundleScriptSource::ReadScript(const std::string& bundleName,
                                                          const std::string& path) {
    auto* text = Saroq::AssetsManager::Instance()->LoadAssetByFilePath<TextAsset>(bundleName, path);
    if (!text) return std::nullopt;
    if (text->bytes().empty()) return std::nullopt;
    return text->bytes();
}

std::optional<std::string> FolderScriptSource::ReadScript(const std::string&, const std::string& path) {
    if (path.find('\\') != std::string::npos || path.find('\0') != std::string::npos) return std::nullopt;
    // Binary mode keeps the stored bytes exact; text mode on Windows would translate line endings.
    std::ifstream in(m_root + "/" + path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    std::string out = s.str();
    if (out.empty()) return std::nullopt;
    return out;
}
