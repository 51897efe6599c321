/*
 * Exposes the afterimage classes and the collider class to Lua under their C++ names. Object
 * references are bound with a getter alone, while timing values are bound as plain fields that the
 * C++ update works on too.
 */
#include "model_runtime/ModelGhostColliderBindings.h"

#include "engine/SceneObject.h"
#include "lua/LuaClass.h"
#include "lua/LuaEnv.h"
#include "model_runtime/ModelCollider.h"
#include "model_runtime/ModelGhostSystem.h"
#include "units/ClientCharacter.h"

void ModelGhostColliderBindings::Bind(LuaEnv& env) {
    using G = ModelGhost;
    LuaClass<G>(env, "ModelGhost")
        .Property("_gameobject", [](G& g) { return g._gameobject.get(); })
        .Property("_model", [](G& g) { return g._model.get(); })
        .Field("_lifetimesmax", &G::_lifetimesmax)
        .Field("_lifetimes", &G::_lifetimes)
        .Method("GenerateGhost", &G::GenerateGhost)
        .Method("Update", &G::Update)
        .Method("Release", &G::Release);

    using S = ModelGhostSystem;
    // _clientcharacter goes through SetCharacter, which wraps the unit in a UnitRef. The list of
    // afterimages is not bound; scripts get its size as Count.
    LuaClass<S>(env, "ModelGhostSystem")
        .Field("_enable", &S::_enable)
        .Field("_generateintervaltimes", &S::_generateintervaltimes)
        .Field("_lifetimes", &S::_lifetimes)
        .Field("_lastgeneratetime", &S::_lastgeneratetime)
        .Property("_clientcharacter", &S::clientcharacter, &S::SetCharacter)
        .Property("Count", [](S& s) { return static_cast<int32_t>(s._modelghosts.size()); })
        .Method("GenerateModelGhost", &S::GenerateModelGhost)
        .Method("Update", &S::Update);

    using C = ModelCollider;
    // Reset is left out of the bound methods, so forgetting the unit stays with C++ code.
    LuaClass<C>(env, "ModelCollider")
        .Property("_gameobject", [](C& c) { return c._gameobject.get(); })
        .Method("Init", &C::Init)
        .Method("OpenCollider", &C::OpenCollider)
        .Method("BuildCollider", &C::BuildCollider)
        .Method("CloseColider", &C::CloseColider);
}
