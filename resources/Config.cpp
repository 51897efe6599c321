#include "resources/Config.h"

namespace Saroq {

namespace {
std::string& StreamingRoot() {
    static std::string root = ".";
    return root;
}
std::string& PersistentRoot() {
    static std::string root = ".";
    return root;
}
}  // namespace

const std::string& Config::assetFolder() {
    if (_assetFolder.empty()) _assetFolder = "assetbundle/";
    return _assetFolder;
}

std::string Config::GetRunningTimeStreamingAssetsPath() {
    return StreamingRoot() + "/android/";
}

std::string Config::GetPersistentDataPath() {
    return PersistentRoot() + "/";
}

void Config::SetCustomServerFileDataPath(std::string url) {
    if (url.empty() || url.back() != '/') url += '/';
    strServerFileDataPath = url + "resource/";
}

std::string Config::GetCustomServerFileDataPath() {
    return strServerFileDataPath + "android/" + strResVersion + "/";
}

Config::LoadType Config::loadType() {
    if (_loadType == LoadType::None) _loadType = LoadType::Asynch;
    return _loadType;
}

void Config::setLoadType(LoadType value) {
    if (value != _loadType) _loadType = value;
}

void Config::SetDeviceRoots(std::string streamingAssetsPath, std::string persistentDataPath) {
    StreamingRoot() = std::move(streamingAssetsPath);
    PersistentRoot() = std::move(persistentDataPath);
}

const std::string& Config::StreamingAssetsRoot() {
    return StreamingRoot();
}
const std::string& Config::PersistentDataRoot() {
    return PersistentRoot();
}

}  // namespace Saroq
