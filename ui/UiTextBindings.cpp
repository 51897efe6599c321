/*
 * Declares text widgets, small graphic helpers and the lobby viewport to Lua, mostly through thin
 * lambdas that forward to the C++ object. Register queues Bind as an environment initialiser, and
 * Bind then fills the environment it is given. Enumerations cross the border as plain integers and
 * are cast here, while optional values stand for arguments or answers that may be absent. Script
 * functions arrive as std::function and are moved into their receivers.
 */
#include "ui/UiTextBindings.h"

#include <optional>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/Image.h"
#include "engine/SceneObject.h"
#include "engine/SpriteAtlas.h"
#include "engine/Transform.h"
#include "lua/LuaClass.h"
#include "lua/LuaEnv.h"
#include "ui/LinkImageText.h"
#include "ui/LobbyViewport.h"
#include "ui/MobileScreenOrientation.h"
#include "ui/UIGraphic.h"
#include "ui/UIGray.h"
#include "ui/UIHyperlinkText.h"

namespace UiTextBindings {

void Bind(LuaEnv& env) {
    using H = UIHyperlinkText;
    // The colour is optional and is passed on still as an optional, so the widget decides what its
    // absence means. fixedText has a getter only; scripts change the text through "text".
    LuaClass<H>(env, "UIHyperlinkText")
        .Static("RegisterClickCallback",
                [](std::function<void(const std::string&, const std::string&)> fn,
                   std::optional<std::string> color) {
                    H::RegisterClickCallback(std::move(fn), std::move(color));
                })
        .Property("fixedText", [](H& t) { return t.fixedText(); })
        .Property(
            "text", [](H& t) { return t.text(); }, [](H& t, const std::string& s) { t.setText(s); })
        .Method("InitHyperlinkInfo", [](H& t) { t.InitHyperlinkInfo(); });

    using L = LinkImageText;
    // funLoadSprite is a plain member holding a function from a name to a Sprite pointer.
    // Assigning it from a script replaces the former loader.
    LuaClass<L>(env, "LinkImageText")
        .Property(
            "text", [](L& t) { return t.text(); }, [](L& t, const std::string& s) { t.setText(s); })
        .Property(
            "funLoadSprite", [](L& t) { return t.funLoadSprite; },
            [](L& t, std::function<Sprite*(const std::string&)> fn) { t.funLoadSprite = std::move(fn); });

    // Both calls are static and take the Image itself, so a script needs no UIGray object to use
    // them.
    LuaClass<UIGray>(env, "UIGray")
        .Static("SetUIGray", [](Image* img) { UIGray::SetUIGray(img); })
        .Static("Recovery", [](Image* img) { UIGray::Recovery(img); });

    LuaClass<UIGraphic>(env, "UIGraphic")
        .Property(
            "raycastTarget", [](UIGraphic& g) { return g.raycastTarget(); },
            [](UIGraphic& g, bool on) { g.setRaycastTarget(on); });

    using V = LobbyViewport;
    using Done = std::function<void(int, int)>;
    // Node numbers are cast to LobbyNodeType without a range check, so scripts must pass values of
    // that enumeration. ChangeView hands its number on uncast, together with a completion that
    // takes two integers.
    LuaClass<V>(env, "LobbyViewport")
        .Method("ChangeView", [](V& v, int node, Done done) { v.ChangeView(node, std::move(done)); })
        .Method("GetView",
                [](V& v, int node) -> std::optional<std::vector<float>> {
                    // fov and the default pose: {fov, px, py, pz, rx, ry, rz}
                    const ViewportFactor* f = v.GetView(static_cast<LobbyNodeType>(node));
                    // A node without a record answers with no value rather than a row of zeros, so
                    // a script can tell it from a real pose.
                    if (!f) return std::nullopt;
                    // Scripts read these seven numbers by position, so a new one belongs at the
                    // end.
                    return std::vector<float>{f->fov,
                                              f->cameraDefPos.x,
                                              f->cameraDefPos.y,
                                              f->cameraDefPos.z,
                                              f->cameraDefRotation.x,
                                              f->cameraDefRotation.y,
                                              f->cameraDefRotation.z};
                })
        .Method("GetCurrentNodeType", [](V& v) { return static_cast<int>(v.GetCurrentNodeType()); })
        .Method("SetCurrentNodeType",
                [](V& v, int node) { v.SetCurrentNodeType(static_cast<LobbyNodeType>(node)); })
        .Method("AddOpenSet", [](V& v, int id) { v.AddOpenSet(id); })
        .Method("SetMobileScreenOrientationState",
                [](V& v, int node) { v.SetMobileScreenOrientationState(static_cast<LobbyNodeType>(node)); })
        .Method("LimitUIByNode",
                [](V& v, Transform* root, Camera* cam, float depth) { v.LimitUIByNode(root, cam, depth); })
        .Method("SetLobbyModel", [](V& v, int hero, int skin) { v.SetLobbyModel(hero, skin); })
        .Static("InitSpinePos",
                [](SceneObject* o, std::optional<std::vector<float>> offset) {
                    // InitSpinePos takes a vector and not an optional, so an omitted offset is
                    // passed as an empty one.
                    V::InitSpinePos(o, offset.value_or(std::vector<float>{}));
                })
        .Property("nSpineID", [](V& v) { return v.nSpineID(); })
        .Property("isPlaying", [](V& v) { return v.isPlaying(); })
        .Method("PlayFinish", [](V& v, bool recv) { v.PlayFinish(recv); })
        .Method("PlayAnimationFinish", [](V& v, const std::string& node) { v.PlayAnimationFinish(node); });

    using M = MobileScreenOrientation;
    LuaClass<M>(env, "MobileScreenOrientation")
        .Property(
            "enabled", [](M& m) { return m.enabled(); }, [](M& m, bool on) { m.setEnabled(on); });
}

void Register() {
    // The flag lives as long as the process, so later calls add nothing. Without it each repeat
    // would queue another Bind, and a new environment would have its classes declared more than
    // once.
    static bool done = false;
    if (done) return;
    done = true;
    LuaEnv::AddInitialiser([](LuaEnv& env) { Bind(env); });
}

}  // namespace UiTextBindings
