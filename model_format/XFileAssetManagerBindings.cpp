/*
 * Exposes the model-file loader and the effect release hooks to Lua. Entries forward to the C++
 * member they are named after; where a script passes a callback, it is first wrapped in a
 * std::function. The wrapper holds its own copy of the Lua function, because the answer may come
 * long after the script's call has returned.
 */
#include "model_format/XFileAssetManagerBindings.h"

#include "effects/EffectInstance.h"
#include "engine/SceneObject.h"
#include "engine/Texture.h"
#include "engine/Transform.h"
#include "lua/LuaClass.h"
#include "lua/LuaEnv.h"
#include "lua/LuaFunction.h"
#include "model_format/XFileAssetManager.h"

namespace XFileAssetManagerBindings {

void Bind(LuaEnv& env) {
    using X = Saroq::XFileAssetManager;
    auto model = [](const LuaFunction& fn) -> X::ModelAction {
        // An absent callback becomes an empty std::function rather than a wrapper around nothing,
        // so the loader's own tests for a callback still work.
        if (!fn.IsValid()) return nullptr;
        return [fn](SceneObject* o) { fn.Call(o); };
    };
    auto texture = [](const LuaFunction& fn) -> X::TextureAction {
        if (!fn.IsValid()) return nullptr;
        return [fn](Texture2D* t) { fn.Call(t); };
    };
    LuaClass<X>(env, "Saroq.XFileAssetManager")
        .Static("Instance", [] { return X::Instance(); })
        .Field("IsOpenReadXFile", &X::IsOpenReadXFile)
        .Field("IsTest", &X::IsTest)
        .Property("XFileRoot", [](X& x) { return x.XFileRoot(); })
        .Method("StartUp", [](X& x) { x.StartUp(); })
        .Method("LoadXFileAsset",
                [model](X& x, const std::string& path, const LuaFunction& fn) {
                    // The script gets the id back; 0 means the request was already answered from
                    // the cache.
                    return x.LoadXFileAsset(path, model(fn));
                })
        .Method("HandleXFileModelCallBack",
                LuaOverloads(
                    [](X& x, const std::string& path, uint32_t id) { x.HandleXFileModelCallBack(path, id); },
                    [model](X& x, const std::string& path, const LuaFunction& fn) {
                        x.HandleXFileModelCallBack(path, model(fn));
                    }))
        .Method("LoadXFileCallBack",
                [](X& x, const std::string& path, SceneObject* obj) { x.LoadXFileCallBack(path, obj); })
        .Method("ClearXFileAsset", [](X& x) { x.ClearXFileAsset(); })
        .Method("LoadXFileTexture",
                [texture](X& x, const std::string& url, const LuaFunction& fn) {
                    // Without a callback the texture is still loaded and cached, so a script can
                    // fetch it ahead of use.
                    x.LoadXFileTexture(url, texture(fn));
                })
        .Method("LoadTextureCallBack",
                [](X& x, const std::string& path, Texture2D* tex) { x.LoadTextureCallBack(path, tex); });
    LuaClass<Saroq::XModel>(env, "Saroq.XModel")
        .Static(
            "ReleaseEffectModel",
            [](SceneObject* obj, EffectInstance* effect) { Saroq::XModel::ReleaseEffectModel(obj, effect); })
        .Static("ReleaseEffectRootModel",
                [](SceneObject* obj) { Saroq::XModel::ReleaseEffectRootModel(obj); });
}

}  // namespace XFileAssetManagerBindings
