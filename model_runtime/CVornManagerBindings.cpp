/*
 * Registers the model component with the Lua environment, so scripts can use four of its fields
 * and eight of its calls. Fields are bound by member pointer, while methods go through small
 * lambdas that forward to the component they are given.
 */
#include "model_runtime/CVornManagerBindings.h"

#include <string>

#include "lua/LuaClass.h"
#include "model_runtime/CVornManager.h"

void CVornManagerBindings::Bind(LuaEnv& env) {
    using V = CVornManager;
    // The quoted names are what scripts look up, so renaming one breaks its callers.
    LuaClass<V>(env, "CVornManager")
        .Field("_ResourceType", &V::_ResourceType)
        .Field("FrameCount", &V::FrameCount)
        .Field("CurFrame", &V::CurFrame)
        .Field("LastFrame", &V::LastFrame)
        .Method("beReadyToUse", [](V& v) { return v.beReadyToUse(); })
        .Method("IsPrefab", [](V& v) { return v.IsPrefab(); })
        .Method("IsValidAnimate", [](V& v, const std::string& n) { return v.IsValidAnimate(n); })
        .Method("getAnimList", [](V& v) { return v.getAnimList(); })
        .Method("GetFramCount", [](V& v) { return v.GetFramCount(); })
        .Method("GetDefaultAnim", [](V& v) { return v.GetDefaultAnim(); })
        .Method("GetCurAnim", [](V& v) { return v.GetCurAnim(); })
        .Method("ClearAnim", [](V& v) { v.ClearAnim(); });
}
