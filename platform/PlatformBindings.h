#pragma once
// Script bindings of the platform bridge, its SDK variant, analytics, web pages, chat and voice
// channels, and the sound manager.
class LuaEnv;

namespace PlatformBindings {
void Bind(LuaEnv& env);
// The chat and voice-channel managers (part of Bind).
void BindChatAndVoice(LuaEnv& env);
// The sound manager (part of Bind): what hot-patch replacements get as their first argument.
void BindSound(LuaEnv& env);
// Adds Bind to every environment created from now on (once).
void Register();
}  // namespace PlatformBindings
