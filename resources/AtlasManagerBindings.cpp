/*
 * Registers script classes for the atlas manager and for the engine components its fields point
 * to. The component classes come first, each after its base, so the types returned by the
 * manager's properties are already known when the manager is bound. Each property getter reads its
 * field anew at every access. The atlas list passes through a small wrapper type, whose stack
 * conversion copies the map into a Lua table.
 */
#include "resources/AtlasManagerBindings.h"

#include <optional>
#include <unordered_map>

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/FishEyeFilter.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"
#include "engine/SpriteAtlas.h"
#include "lua/LuaClass.h"
#include "lua/LuaEnv.h"
#include "lua/LuaFunction.h"
#include "resources/AtlasManager.h"
#include "resources/LoadResultLua.h"

namespace {

// The atlas list as a fresh table (lower-cased name -> path); changing it changes nothing native.
struct AtlasList {
    // Borrowed from the manager and not owned; the wrapper must be pushed while that map still
    // exists and is unchanged.
    const std::unordered_map<std::string, std::string>* map = nullptr;
};

}  // namespace

template <>
struct LuaStack<AtlasList> {
    // Reads the map without a null check, so a wrapper must carry a real map, as the property
    // getter below ensures. lua_setfield pops the path just pushed, which brings the table back to
    // the top for the next round and leaves it there as the single result.
    static void Push(lua_State* L, const AtlasList& v) {
        lua_createtable(L, 0, static_cast<int>(v.map->size()));
        for (const auto& [name, path] : *v.map) {
            LuaStack<std::string>::Push(L, path);
            lua_setfield(L, -2, name.c_str());
        }
    }
};

namespace AtlasManagerBindings {

void Bind(LuaEnv& env) {
    // The component kinds the interface fields hold; other subsystems drive the filter.
    LuaClass<Component>(env, "Component").Base<Object>().Property("sceneObject", [](Component& c) {
        return c.sceneObject();
    });
    LuaClass<Transform>(env, "Transform").Base<Component>();
    LuaClass<RectTransform>(env, "RectTransform").Base<Transform>();
    LuaClass<Canvas>(env, "Canvas").Base<Component>();
    LuaClass<Camera>(env, "Camera").Base<Component>();
    LuaClass<FishEyeFilter>(env, "FishEyeFilter")
        .Base<Component>()
        .Property(
            "distortion", [](FishEyeFilter& f) { return f.distortion(); },
            [](FishEyeFilter& f, float d) { f.setDistortion(d); });
    LuaClass<SpriteAtlas>(env, "SpriteAtlas").Base<Object>().Property("tag", [](SpriteAtlas& a) {
        return a.tag();
    });

    using A = Saroq::AtlasManager;
    LuaClass<A>(env, "Saroq.AtlasManager")
        .Static("Instance", [] { return A::Instance(); })
        .Property("uiRoot", [](A& a) { return a.uiRoot.get(); })
        .Property("uiCanvas", [](A& a) { return a.uiCanvas.get(); })
        .Property("canvasTrs", [](A& a) { return a.canvasTrs.get(); })
        .Property("uiCamera", [](A& a) { return a.uiCamera.get(); })
        .Property("fishEye", [](A& a) { return a.fishEye.get(); })
        .Property("atlasPathDic", [](A& a) { return AtlasList{&a.atlasPathDic}; })
        .StaticField("deviceLevel", &A::deviceLevel)
        .StaticField("normalAtlas", &A::normalAtlas)
        .StaticField("lowAtlas", &A::lowAtlas)
        .Method("Startup", [](A& a) { a.Startup(); })
        .Method("OnAtlasRequested",
                [](A& a, const std::string& tag, const LuaFunction& fn) {
                    // Stays empty when the script passes no usable function, so the manager
                    // receives an empty callback and not one that calls nothing. Otherwise the
                    // lambda keeps its own copy of fn, because the reference argument ends with
                    // this call while the answer may come later.
                    std::function<void(SpriteAtlas*)> answer;
                    if (fn.IsValid()) answer = [fn](SpriteAtlas* atlas) { fn.Call(atlas); };
                    a.OnAtlasRequested(tag, answer);
                })
        .Method("AtlasRegine", [](A& a, SpriteAtlas* atlas) { a.AtlasRegine(atlas); })
        .Method("GetAtlasPath",
                [](A& a, const std::string& name) -> std::optional<std::string> {
                    std::string path;
                    // The bool form of the lookup lets a script tell a name that is not listed
                    // (nullopt) from one listed with an empty path.
                    if (!a.TryGetAtlasPath(name, path)) return std::nullopt;
                    return path;
                })
        .Static("GetLowAtlasAssetBundleName",
                [](const std::string& name) { return A::GetLowAtlasAssetBundleName(name); })
        .Static("GetLowSpriteAtlas", [](const std::string& path) { return A::GetLowSpriteAtlas(path); })
        .Static("SetDeviceLevel", [](int level) { A::SetDeviceLevel(level); })
        .Static("CheckDeviceLevel", [] { A::CheckDeviceLevel(); });
}

}  // namespace AtlasManagerBindings
