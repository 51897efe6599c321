#pragma once
// The scripts' bindings of the resources layer: Config, FileSystemHelper with its records, the
// cache writer and its handles, the file downloader, the download queue and its load handles.
class LoadCallBack;
class LuaEnv;
class LuaFunction;

namespace ResourceBindings {
void Bind(LuaEnv& env);
// The engine objects loads deliver (Object and the kinds LuaEngineObject names, AssetBundle), and
// the load handles with them; every binding that hands these out binds them first.
void BindEngineObjects(LuaEnv& env);
void BindLoadHandles(LuaEnv& env);
// A script function as a download-queue callback: the same function registered twice is one
// registration, and unregistering it by the same function finds it.
LoadCallBack ScriptLoadCallBack(const LuaFunction& fn);
// Binds into every environment created from now on (idempotent).
void Register();
}  // namespace ResourceBindings
