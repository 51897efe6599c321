#pragma once
// The scripts' bindings of the resources layer: Config, FileSystemHelper with its records, the
// cache writer and its handles, the file downloader and the download queue.
class LuaEnv;

namespace ResourceBindings {
void Bind(LuaEnv& env);
// Binds into every environment created from now on (idempotent).
void Register();
}  // namespace ResourceBindings
