/*
 * Decides whether a script's path may be used by matching it against two device folders in turn
 * and checking the part below the match. Confine reports through its result and the optional
 * reason; ConfineOrLog calls it and turns that reason into an error line. No state is kept between
 * calls.
 */
#include "lua_api/ScriptFileGate.h"

#include "core/Logger.h"
#include "engine/DevicePaths.h"
#include "resources/ConfinedPath.h"

namespace Saroq {

namespace {

// The folder with one trailing "/"; empty when the device has not set it.
std::string Folder(const std::string& folder) {
    if (folder.empty()) return {};
    return folder.back() == '/' ? folder : folder + "/";
}

}  // namespace

std::optional<std::string> ScriptFileGate::Confine(std::string_view path, std::string* why) {
    for (const std::string& root :
         {Folder(DevicePaths::persistent()), Folder(DevicePaths::temporaryCache())}) {
        // An unset folder is skipped because an empty prefix would match every path.
        if (root.empty()) continue;
        auto rest = ConfinedPath::StripPrefix(path, root);
        if (!rest) continue;
        std::string reason = ConfinedPath::Check(*rest);
        if (!reason.empty()) {
            if (why) *why = std::move(reason);
            return std::nullopt;
        }
        return std::string(path);
    }
    if (why) *why = "outside the persistent and temporary-cache folders";
    return std::nullopt;
}

std::optional<std::string> ScriptFileGate::ConfineOrLog(std::string_view path, std::string_view operation) {
    std::string why;
    auto ok = Confine(path, &why);
    if (!ok)
        Logger::LogError(std::string(operation) + ": refused the path " + std::string(path) + ": " + why);
    return ok;
}

}  // namespace Saroq
