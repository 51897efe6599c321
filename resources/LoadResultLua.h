#pragma once
// How loaded objects reach a script. Include this before any use of LoadObject or LuaEngineObject
// with the bridge, so every file pushes results the same way.
// - A load result (LoadObject): nil, a boolean, a string (texts and bytes), or the engine object it
//   carries.
// - An engine object (LuaEngineObject): the bridge's weak userdata of its most derived bound class
//   (SceneObject, Texture2D, AudioClip, TextAsset, Shader, else Object); it reads nil once
//   destroyed. ResourceBindings::BindEngineObjects binds these classes.
#include "engine/AssetBundle.h"
#include "engine/AudioClip.h"
#include "engine/SceneObject.h"
#include "engine/Shader.h"
#include "engine/TextAsset.h"
#include "engine/Texture.h"
#include "lua/LuaObject.h"
#include "resources/LoadTypes.h"

// An engine object handed to a script under its own class rather than the static type.
struct LuaEngineObject {
    Object* object = nullptr;
};

template <>
struct LuaStack<LuaEngineObject> {
    static void Push(lua_State* L, const LuaEngineObject& v) {
        Object* o = v.object;
        if (!o) return lua_pushnil(L);
        if (auto* s = dynamic_cast<SceneObject*>(o)) return LuaStack<SceneObject*>::Push(L, s);
        if (auto* t = dynamic_cast<Texture2D*>(o)) return LuaStack<Texture2D*>::Push(L, t);
        if (auto* a = dynamic_cast<AudioClip*>(o)) return LuaStack<AudioClip*>::Push(L, a);
        if (auto* t = dynamic_cast<TextAsset*>(o)) return LuaStack<TextAsset*>::Push(L, t);
        if (auto* s = dynamic_cast<Shader*>(o)) return LuaStack<Shader*>::Push(L, s);
        LuaStack<Object*>::Push(L, o);
    }
    static LuaEngineObject Get(lua_State* L, int idx) { return {LuaStack<Object*>::Get(L, idx)}; }
    static bool Is(lua_State* L, int idx) { return LuaStack<Object*>::Is(L, idx); }
};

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
                if (Object* o = r->object.get()) return LuaStack<LuaEngineObject>::Push(L, {o});
                if (r->engineKind == "bundle" && r->engineObject)
                    return LuaStack<std::shared_ptr<AssetBundle>>::Push(
                        L, std::static_pointer_cast<AssetBundle>(r->engineObject));
                return lua_pushnil(L);
        }
        lua_pushnil(L);
    }
};
