/*
 * Makes the skeleton manager, its entries, wrappers and callback records, and the animation break
 * usable from scripts. Register queues Bind as an initialiser, and Bind then declares the classes
 * in the environment it is given. Scripts start from SpineManager.Instance, receive ids from its
 * create calls, and pass those ids back to play, query or delete. The lambdas hold no state of
 * their own; they forward to the C++ objects.
 */
#include "model_runtime/SpineBindings.h"

#include <memory>
#include <string>

#include "engine/SceneObject.h"
#include "lua/LuaClass.h"
#include "lua/LuaEngineTypes.h"
#include "lua/LuaEnv.h"
#include "model_runtime/AnimateBreak.h"
#include "model_runtime/CVornManager.h"
#include "model_runtime/SpineManager.h"

namespace SpineBindings {

void Bind(LuaEnv& env) {
    using M = SpineManager;
    using D = SpineManager::SpineData;
    using I = SpineInfo;
    using A = M::Action;
    // Scripts can fire or reset a record, but the callback sets are not bound. PlayComplete fired
    // by hand runs the same callbacks as a real completion, including a wrapper's return to its
    // default animation.
    LuaClass<SpineAnimationEvent>(env, "SpineAnimationEvent")
        .Method("StartPlay", [](SpineAnimationEvent& e) { e.StartPlay(); })
        .Method("PlayEnd", [](SpineAnimationEvent& e) { e.PlayEnd(); })
        .Method("PlayComplete", [](SpineAnimationEvent& e) { e.PlayComplete(); })
        .Method("PlayEvent", [](SpineAnimationEvent& e) { e.PlayEvent(); })
        .Method("Reset", [](SpineAnimationEvent& e) { e.Reset(); });
    // The fields m_layer and strDefultAnimation are the bare stored values; SetLayer and
    // SetDefaultAnimation are what also act on the object. gameObject goes through a getter
    // because the wrapper holds it weakly.
    LuaClass<I>(env, "SpineInfo")
        .Field("spineType", &I::spineType)
        .Field("m_layer", &I::m_layer)
        .Field("m_spinePath", &I::m_spinePath)
        .Property("gameObject", [](I& i) { return i.gameObject.get(); })
        .Field("strDefultAnimation", &I::strDefultAnimation)
        .Field("startAnimation", &I::startAnimation)
        .Field("curtrackIndex", &I::curtrackIndex)
        .Field("lasetAnimationLoop", &I::lasetAnimationLoop)
        .Method("SetSpineType", [](I& i, eSpineType t) { i.SetSpineType(t); })
        .Method("InitModelPath", [](I& i, const std::string& p) { i.InitModelPath(p); })
        .Method("SetLayer", [](I& i, int32_t layer) { i.SetLayer(layer); })
        .Method("PlayAnimation",
                [](I& i, int32_t track, const std::string& name, bool loop, A done, A ev, A start, A end) {
                    // The last four arguments share one type, so a swapped pair would still
                    // compile: the order is complete, event, start, end.
                    i.PlayAnimation(track, name, loop, done, ev, start, end);
                })
        .Method("OnAnimationFinish", [](I& i) { i.OnAnimationFinish(); })
        .Method("PlayDefaultAnimation", [](I& i) { i.PlayDefaultAnimation(); })
        .Method("SetDefaultAnimation", [](I& i, const std::string& n) { i.SetDefaultAnimation(n); })
        .Method("StopAnimation", [](I& i) { i.StopAnimation(); })
        .Method("Clear", [](I& i) { i.Clear(); });
    // spineinfo is null while the load is pending. Clear empties the entry but leaves it and its
    // id in the manager's map; DelectSpineObj removes both.
    LuaClass<D>(env, "SpineData")
        .Field("path", &D::path)
        .Property("spineinfo", [](D& d) { return d.spineinfo; })
        .Field("loadAssetID", &D::loadAssetID)
        .Method("Clear", [](D& d) { d.Clear(); });
    // The create calls return an id at once, or 0 when none is free, while the object itself
    // arrives through the callback. GetSpineInfo also returns an id, not a wrapper;
    // CreateSpineInfo returns the wrapper and registers nothing.
    LuaClass<M>(env, "SpineManager")
        .Static("Instance", [] { return M::Instance(); })
        .Method("CreateUISpineObj", [](M& m, const std::string& path, M::LoadFinish cb,
                                       const std::string& ani) { return m.CreateUISpineObj(path, cb, ani); })
        .Method("CreateSkineSpineObj",
                [](M& m, const std::string& path, M::LoadFinish cb, const std::string& ani) {
                    return m.CreateSkineSpineObj(path, cb, ani);
                })
        .Method("CreateSpineObj",
                [](M& m, const std::string& path, eSpineType type, M::LoadFinish cb, const std::string& ani) {
                    // The type also picks the template: eSTUI loads the "_ui" variant, any other
                    // value the "_mesh" one.
                    return m.CreateSpineObj(path, type, cb, ani);
                })
        .Method("CreateSpineInfo",
                [](M& m, SceneObject* o, eSpineType type) { return m.CreateSpineInfo(o, type); })
        .Method("GetSpineInfo", [](M& m, SceneObject* o, eSpineType type) { return m.GetSpineInfo(o, type); })
        .Method("HasSpineObj", [](M& m, uint32_t id) { return m.HasSpineObj(id); })
        .Method("GetSpineObjByID", [](M& m, uint32_t id) { return m.GetSpineObjByID(id); })
        .Method("GetSpineID", [](M& m, SceneObject* o) { return m.GetSpineID(o); })
        .Method("DelectSpineObj", [](M& m, uint32_t id, bool unload) { m.DelectSpineObj(id, unload); })
        .Method("ClearSpineObj", [](M& m) { m.ClearSpineObj(); })
        .Method("PlayAnimation",
                [](M& m, uint32_t id, int32_t track, const std::string& name, bool loop, A done, A ev,
                   A start, A end) { m.PlayAnimation(id, track, name, loop, done, ev, start, end); })
        .Method("StopAnimation", [](M& m, uint32_t id) { m.StopAnimation(id); })
        .Method("SetDefaultAnimation",
                [](M& m, uint32_t id, const std::string& n) { m.SetDefaultAnimation(id, n); })
        .Method("GetEvents", [](M& m) { return m.GetEvents(); });
    // The one class here that scripts construct themselves, through New; it is shared-owned and
    // not tied to a manager entry.
    LuaClass<AnimateBreak>(env, "AnimateBreak")
        .Static("New", [] { return std::make_shared<AnimateBreak>(); })
        .Field("_animatename", &AnimateBreak::_animatename)
        .Field("_times", &AnimateBreak::_times)
        .Method("Enable", [](AnimateBreak& b, int32_t times, const std::string& n) { b.Enable(times, n); })
        .Method("Reset", [](AnimateBreak& b) { b.Reset(); })
        .Method("Update", [](AnimateBreak& b, CVornManager* m) { b.Update(m); })
        .Method("GetAnimate", [](AnimateBreak& b) { return b.GetAnimate(); });
}

void Register() {
    static bool done = false;
    // A second call must not add another initialiser, or Bind would be queued twice.
    if (done) return;
    done = true;
    LuaEnv::AddInitialiser([](LuaEnv& env) { Bind(env); });
}

}  // namespace SpineBindings
