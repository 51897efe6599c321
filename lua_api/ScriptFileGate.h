#pragma once
// The gate for file paths the scripts hand the native side: a path is used only when it names a
// file below the persistent folder or the temporary-cache folder, and what follows that folder is
// a plain relative path (ConfinedPath: no "." or ".." segment, no empty segment, no backslash,
// colon or NUL). So a script can never make the client read or write anywhere else.
#include <optional>
#include <string>
#include <string_view>

namespace Saroq {

class ScriptFileGate {
public:
    // The path itself when it passes; nullopt with the reason in *why otherwise.
    static std::optional<std::string> Confine(std::string_view path, std::string* why = nullptr);
    // Confine, logging a refusal as an error naming the operation.
    static std::optional<std::string> ConfineOrLog(std::string_view path, std::string_view operation);
};

}  // namespace Saroq
