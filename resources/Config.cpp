/*
 * Builds the layer's paths and addresses by plain text joining. Folder results end in "/", so
 * callers append a name directly, and each call reads the current roots, server base and version,
 * so a later change shows in the next result.
 */
#include "resources/Config.h"

#include "engine/DevicePaths.h"

namespace Saroq {

namespace {
// A folder the program has not been given is the working folder, never the file-system root.
std::string Root(const std::string& folder) {
    return folder.empty() ? std::string(".") : folder;
}
}  // namespace

const std::string& Config::assetFolder() {
    // An emptied folder name falls back to the default at the next read.
    if (_assetFolder.empty()) _assetFolder = "assetbundle/";
    return _assetFolder;
}

std::string Config::GetRunningTimeStreamingAssetsPath() {
    return Root(DevicePaths::streaming()) + "/android/";
}

std::string Config::GetPersistentDataPath() {
    return Root(DevicePaths::persistent()) + "/";
}

void Config::SetCustomServerFileDataPath(std::string url) {
    if (url.empty() || url.back() != '/') url += '/';
    strServerFileDataPath = url + "resource/";
}

std::string Config::GetCustomServerFileDataPath() {
    return strServerFileDataPath + "android/" + strResVersion + "/";
}

Config::LoadType Config::loadType() {
    // None means not chosen yet: the first read settles on Asynch, so callers never receive None.
    if (_loadType == LoadType::None) _loadType = LoadType::Asynch;
    return _loadType;
}

void Config::setLoadType(LoadType value) {
    if (value != _loadType) _loadType = value;
}

void Config::SetDeviceRoots(std::string streamingAssetsPath, std::string persistentDataPath) {
    DevicePaths::setStreaming(std::move(streamingAssetsPath));
    DevicePaths::setPersistent(std::move(persistentDataPath));
}

}  // namespace Saroq
