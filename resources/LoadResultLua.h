#pragma once
// How a load result reaches a script: nil, a boolean, a string (texts and bytes), or the engine
// object it carries as the bridge's weak userdata (a texture, an audio clip, a bundle). Include
// this before any use of LoadObject with the bridge, so every file pushes results the same way.
#include "engine/AssetBundle.h"
#include "engine/AudioClip.h"
#include "engine/Texture.h"
#include "lua/LuaObject.h"
#include "resources/LoadTypes.h"

template <>
struct LuaStack<LoadObject> {
    static void Push(lua_State* L, const LoadObject& r) {
        if (!r) return lua_pushnil(L);
        switch (r->kind) {
            case LoadValue::Kind::Flag:
                return lua_pushboolean(L, r->flag);
            case LoadValue::Kind::Text:
                return LuaStack<std::string>::Push(L, r->text);
            case LoadValue::Kind::Bytes:
                if (!r->bytes) return lua_pushnil(L);
                lua_pushlstring(L, reinterpret_cast<const char*>(r->bytes->data()), r->bytes->size());
                return;
            case LoadValue::Kind::Engine:
                if (auto* t = r->As<Texture2D>()) return LuaStack<Texture2D*>::Push(L, t);
                if (auto* a = r->As<AudioClip>()) return LuaStack<AudioClip*>::Push(L, a);
                if (r->engineKind == "bundle" && r->engineObject)
                    return LuaStack<std::shared_ptr<AssetBundle>>::Push(
                        L, std::static_pointer_cast<AssetBundle>(r->engineObject));
                return lua_pushnil(L);
        }
        lua_pushnil(L);
    }
};
