#pragma once
// Script bindings of the platform bridge, its SDK variant, analytics, web pages, chat and voice
// channels.
class LuaEnv;

namespace PlatformBindings {
void Bind(LuaEnv& env);
// The chat and voice-channel managers (part of Bind).
void BindChatAndVoice(LuaEnv& env);
// Adds Bind to every environment created from now on (once).
void Register();
}  // namespace PlatformBindings
