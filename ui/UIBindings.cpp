/*
 * Exposes the interface widgets, their tool functions and their callbacks to Lua scripts. Register
 * hands Bind to the Lua environment as an initialiser, and Bind then runs the binding steps in
 * turn on the environment it is given. Many members are passed straight through; lambdas step in
 * to convert, so rects travel as four-part vectors, enums as integers and lists of weak references
 * as lists of pointers. Click subscriptions made by scripts are also kept in a table on the C++
 * side, so that a script can unsubscribe with the function it passed.
 */
#include "ui/UIBindings.h"

#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/Bounds.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Font.h"
#include "engine/Graphic.h"
#include "engine/GridLayout.h"
#include "engine/Image.h"
#include "engine/InputField.h"
#include "engine/LegacyAnimation.h"
#include "engine/Mask.h"
#include "engine/RawImage.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"
#include "engine/ScrollView.h"
#include "engine/Slider.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "kits/uitween/Tweener.h"
#include "lua/LuaCallable.h"
#include "lua/LuaClass.h"
#include "lua/LuaEngineTypes.h"
#include "lua/LuaEnv.h"
#include "lua/LuaFunction.h"
#include "ui/ColliderEventListener.h"
#include "ui/SceneModelEvent.h"
#include "ui/UIElementContainer.h"
#include "ui/UIScrollWarpContent.h"
#include "ui/UIScrollWarpContentBase.h"
#include "ui/UISuperMask.h"
#include "ui/UITools.h"



namespace UIBindings {

namespace {

// Turns stored weak references into pointers for a script. The result has the length and order of
// the stored list: an entry whose object is gone comes out as null instead of being dropped, so an
// index still means the same element on both sides.
template <class T>
std::vector<T*> Read(const std::vector<WeakRef<T>>& refs) {
    std::vector<T*> out;
    out.reserve(refs.size());
    for (const auto& r : refs) out.push_back(r.get());
    return out;
}

// The reverse of Read, used when a script assigns a whole list. Each pointer is wrapped at its own
// index, nulls included. The references are weak, so storing an object in such a list does not
// keep it alive.
template <class T>
std::vector<WeakRef<T>> Write(const std::vector<T*>& objects) {
    std::vector<WeakRef<T>> out;
    out.reserve(objects.size());
    for (T* o : objects) out.emplace_back(o);
    return out;
}

// The engine kinds the widgets hand over; other bindings add their members.
void BindEngineKinds(LuaEnv& env) {
    // Each class here is registered after the one it names as its base, from Object through
    // Component and Transform to RectTransform. Keep to that order when adding a kind.
    LuaClass<Object>(env, "Object");
    LuaClass<SceneObject>(env, "SceneObject").Base<Object>();
    LuaClass<Component>(env, "Component").Base<Object>();
    LuaClass<Transform>(env, "Transform").Base<Component>();
    LuaClass<RectTransform>(env, "RectTransform").Base<Transform>();
    LuaClass<Canvas>(env, "Canvas").Base<Component>();
    LuaClass<Camera>(env, "Camera").Base<Component>();
    LuaClass<Graphic>(env, "Graphic").Base<Component>();
    LuaClass<Text>(env, "Text").Base<Graphic>();
    LuaClass<Image>(env, "Image").Base<Graphic>();
    LuaClass<RawImage>(env, "RawImage").Base<Graphic>();
    LuaClass<Mask>(env, "Mask").Base<Component>();
    // The common base of the controls that follow, up to InputField, so they are all registered as
    // one family.
    LuaClass<Selectable>(env, "Selectable").Base<Component>();
    LuaClass<Button>(env, "Button").Base<Selectable>();
    LuaClass<Toggle>(env, "Toggle").Base<Selectable>();
    LuaClass<Slider>(env, "Slider").Base<Selectable>();
    LuaClass<Scrollbar>(env, "Scrollbar").Base<Selectable>();
    LuaClass<InputField>(env, "InputField").Base<Selectable>();
    LuaClass<ScrollView>(env, "ScrollView").Base<Component>();
    LuaClass<GridLayout>(env, "GridLayout").Base<Component>();
    LuaClass<LegacyAnimation>(env, "LegacyAnimation").Base<Component>();
    LuaClass<Tweener>(env, "Tweener").Base<Component>();
    LuaClass<Font>(env, "Font").Base<Object>();
}

// Binds the tool object. Static entries need no object, while Method entries work on the one a
// script gets from Instance. Where a C++ function has several forms, LuaOverloads groups one
// lambda per form under a single script name; the lambdas spell out the parameter types, because
// the bare address of an overloaded function would be ambiguous.
void BindTools(LuaEnv& env) {
    using U = UITools;
    LuaClass<U>(env, "UITools")
        .StaticProperty("Instance", [] { return U::Instance(); })
        .Field("AllowWords", &U::AllowWords)
        .Property("ScreenRect",
                  [](U& u) {
                      // The rect goes out as x, y, width and height, in the order in which
                      // SetUIArea and CheckIfUIAreaOutOfBoundary unpack an area.
                      return Vector4{u.ScreenRect.x, u.ScreenRect.y, u.ScreenRect.width, u.ScreenRect.height};
                  })
        .Static("AddChild",
                [](SceneObject* parent, SceneObject* prefab) { return U::AddChild(parent, prefab); })
        .Static("InitGameObject", &U::InitGameObject)
        .Method("GetChildList",
                LuaOverloads([](U& u, RectTransform* t, bool all) { return u.GetChildList(t, all); },
                             [](U& u, Transform* t, bool all) { return u.GetChildList(t, all); }))
        .Static("GetActive",
                LuaOverloads([](SceneObject* o) { return U::GetActive(o); },
                             [](Component* c) { return U::GetActive(dynamic_cast<Behaviour*>(c)); }))
        .Static("DestroyImmediate", &U::DestroyImmediate)
        .Method("UIDestroy", &U::UIDestroy)
        .Static("SetDirty", &U::SetDirty)
        .Static("GetTransformRecursively",
                [](Transform* root, std::string name) { return U::GetTransformRecursively(root, name); })
        .Method("CleanUIGrid",
                LuaOverloads([](U& u, GridLayout* g) { u.CleanUIGrid(g); },
                             [](U& u, Transform* t) { u.CleanUIGrid(t); },
                             [](U& u, Transform* t, int head, int last) { u.CleanUIGrid(t, head, last); }))
        .Method("UpdateChildrenAlpha", &U::UpdateChildrenAlpha)
        .Static("SetEnable", &U::SetEnable)
        .Static("SetDisable", &U::SetDisable)
        .Static("SetAllDisable", &U::SetAllDisable)
        .Method("SetCursor", LuaOverloads([](U& u, bool v) { u.SetCursor(v); },
                                          [](U& u, Component* c, bool v) { u.SetCursor(c, v); }))
        .Method("ScreenToParentPixels", &U::ScreenToParentPixels)
        .Method("CaculateGridSizeDelta", &U::CaculateGridSizeDelta)
        .Method(
            "GridReposition",
            LuaOverloads([](U& u, GridLayout* g, ScrollView* s, bool all) { u.GridReposition(g, s, all); },
                         [](U& u, Transform* t, ScrollView* s, bool all) { u.GridReposition(t, s, all); }))
        .Method("SetUIArea", LuaOverloads([](U& u, RectTransform* t, Canvas* c) { return u.SetUIArea(t, c); },
                                          [](U& u, RectTransform* t, Vector4 a, Canvas* c) {
                                              // The last two parts are a size and not the far
                                              // corner: {10, 20, 100, 50} starts at (10, 20) and
                                              // is 100 wide and 50 high.
                                              return u.SetUIArea(t, Rect{a.x, a.y, a.z, a.w}, c);
                                          }))
        .Method(
            "CheckIfUIAreaOutOfBoundary",
            LuaOverloads([](U& u, RectTransform* t, Canvas* c) { return u.CheckIfUIAreaOutOfBoundary(t, c); },
                         [](U& u, RectTransform* t, Vector4 a, Canvas* c) {
                             // Unpacked as in SetUIArea, so a script can hand the same vector to
                             // both calls.
                             return u.CheckIfUIAreaOutOfBoundary(t, Rect{a.x, a.y, a.z, a.w}, c);
                         }))
        .Static("LayoutItemList", &U::LayoutItemList)
        .Method("ScrollViewReachBottom", &U::ScrollViewReachBottom)
        .Method("ScreenPointToLocalPointInRectangle", &U::ScreenPointToLocalPointInRectangle)
        .Method("ScreenPointToWorldPointInRectangle", &U::ScreenPointToWorldPointInRectangle)
        // A date travels as {year, month, day, hour, minute, second}.
        .Method("GetTime",
                [](U& u, std::string stamp) {
                    const UIDateTime d = u.GetTime(stamp);
                    // The list carries no field names, so this order must match the indexes that
                    // ConvertDateTimeInt reads; a list from GetTime can then be passed back
                    // unchanged.
                    return std::vector<int>{d.year, d.month, d.day, d.hour, d.minute, d.second};
                })
        .Method("ConvertDateTimeInt",
                [](U& u, std::vector<int> d) {
                    // Makes the six reads below valid for a list of any length. A list of only
                    // year, month and day gains three zeros and so means midnight; entries past
                    // the sixth are cut off.
                    d.resize(6, 0);
                    return u.ConvertDateTimeInt(UIDateTime{d[0], d[1], d[2], d[3], d[4], d[5]});
                })
        .Method("SecondToString", &U::SecondToString)
        .Method("PrintCodeRunTime", [](U& u, std::function<void()> f) { return u.PrintCodeRunTime(f); })
        .Method("GetStringLength", [](U& u, std::string s) { return u.GetStringLength(s); })
        .Static("GetStringLengthByGBStandard",
                [](std::string s) { return U::GetStringLengthByGBStandard(s); })
        .Method("GetSubString", [](U& u, std::string s, int n) { return u.GetSubString(s, n); })
        .Static("GetCharacterLimitGB", [](std::string s, int n) { return U::GetCharacterLimitGB(s, n); })
        .Method("CheckStringIsNumber", [](U& u, std::string s) { return u.CheckStringIsNumber(s); })
        .Method("JudgeAllowWords",
                [](U& u, std::string s, std::string& unused) { return u.JudgeAllowWords(s, unused); })
        .Method("JudgeForbiddenWords",
                [](U& u, std::string s, std::string& r) { return u.JudgeForbiddenWords(s, r); })
        .Method("ReplaceForbiddenWords", [](U& u, std::string s) { return u.ReplaceForbiddenWords(s); })
        .Method("FilterForbiddenWords", [](U& u, std::string s) { return u.FilterForbiddenWords(s); })
        .Method("CreateMD5Hash", [](U& u, std::string s) { return u.CreateMD5Hash(s); })
        .Static("GetCharacterInfo", LuaOverloads([](Text* t) { return U::GetCharacterInfo(t); },
                                                 [](std::string s, Font* f, int size) {
                                                     return U::GetCharacterInfo(s, f, size);
                                                 }))
        .Static("NumberToChar", &U::NumberToChar)
        .Static("GetUGUITextStr", [](std::string s) { return U::GetUGUITextStr(s); })
        .Static("ConvertH2X", &U::ConvertH2X)
        .Static("ConvertX2H", [](std::string s, int base) { return U::ConvertX2H(s, base); })
        .Method("GetMask", &U::GetMask)
        // Lua integers are 64-bit: one form serves both ranks.
        .Method("CanReceiveRewardRank", [](U& u, int id, int64_t rank) {
            // The C++ side has one form per width of the rank. Ids up to 32 take the 32-bit form,
            // where the cast keeps only the low 32 bits of the rank; from id 33 on, the full
            // 64-bit rank is passed.
            return id <= 32 ? u.CanReceiveRewardRank(id, static_cast<int32_t>(rank))
                            : u.CanReceiveRewardRank(id, rank);
        });
}

// Binds the container and its widget lists. Each list is copied whole on reading and on writing,
// so a change to a list that a script has read does not reach the container until the script
// assigns the list back.
void BindContainer(LuaEnv& env) {
    using C = Saroq::UIElementContainer;
    // Registered with its base ahead of the container, whose _interactionSceneObjList hands out
    // such objects. BindListeners adds the members later under the same name.
    LuaClass<SceneModelEvent>(env, "SceneModelEvent").Base<Component>();
    LuaClass<C> cls(env, "Saroq.UIElementContainer");
    // The script type travels as an integer. On the way in, 1 means Lua and every other number
    // becomes Native, so an unexpected number cannot turn into an enum value without a name.
    cls.Base<Component>().Property(
        "_scriptType", [](C& c) { return static_cast<int>(c._scriptType); },
        [](C& c, int v) { c._scriptType = v == 1 ? Saroq::UIScriptType::Lua : Saroq::UIScriptType::Native; });
// Defines one property per list. The member's name also becomes the script name, so renaming the
// member renames it for the scripts too. Type must be the type its weak references hold, or the
// result of Write cannot be assigned to it.
#define UI_LIST(name, Type) \
    cls.Property(           \
        #name, [](C& c) { return Read(c.name); }, [](C& c, std::vector<Type*> v) { c.name = Write(v); });
    // _dropdownList and _eventListenerList have plain Component as their element type, so any
    // component can be stored in them; the other lists accept only their own kind.
    UI_LIST(_gameObjectList, SceneObject)
    UI_LIST(_rectTransformList, RectTransform)
    UI_LIST(_canvasList, Canvas)
    UI_LIST(_textList, Text)
    UI_LIST(_imageList, Image)
    UI_LIST(_rawImageList, RawImage)
    UI_LIST(_maskList, Mask)
    UI_LIST(_buttonList, Button)
    UI_LIST(_toggleList, Toggle)
    UI_LIST(_sliderList, Slider)
    UI_LIST(_scrollbarList, Scrollbar)
    UI_LIST(_dropdownList, Component)
    UI_LIST(_inputFieldList, InputField)
    UI_LIST(_scrollRectList, ScrollView)
    UI_LIST(_animationList, LegacyAnimation)
    UI_LIST(_interactionSceneObjList, SceneModelEvent)
    UI_LIST(_eventListenerList, Component)
    UI_LIST(_tweenerList, Tweener)
#undef UI_LIST
}

// Binds two families of scroll lists, each with its item class: UIScrollWarpContent first, then
// UIScrollWarpContentBase with the two classes built on it. The families are bound separately and
// share no script base beyond Component, so a member added to one does not appear in the other.
void BindScrollWarp(LuaEnv& env) {
    using L = UIScrollWarpContent;
    using I = UIScrollWarpContentItem;
    // itemContent and index are assigned through the item's setters and not through fields, so
    // whatever the setters do also happens when a script assigns them.
    LuaClass<I>(env, "UIScrollWarpContentItem")
        .Base<Component>()
        .Property(
            "itemContent", [](I& i) { return i.itemContent(); }, [](I& i, L* l) { i.setItemContent(l); })
        .Property(
            "index", [](I& i) { return i.index(); }, [](I& i, int v) { i.setIndex(v); })
        .Property("bound", [](I& i) { return i.bound(); })
        .Field("canUseBound", &I::canUseBound)
        .Field("_bounds", &I::_bounds)
        .Method("RefreshBounds", &I::RefreshBounds);
    // Properties with a getter alone, such as arrangement and dataCount, cannot be assigned by
    // scripts; the count is handed over through SetDataCount.
    LuaClass<L>(env, "UIScrollWarpContent")
        .Base<Component>()
        .Field("onItemValueChange", &L::onItemValueChange)
        .Field("onGetItemBounds", &L::onGetItemBounds)
        .Field("onCreateItem", &L::onCreateItem)
        .Field("onGetEmptyWarpItem", &L::onGetEmptyWarpItem)
        // The scripts answer the out value as the function's result.
        .Property(
            "onGetContentLocation", [](L&) { return std::function<int()>{}; },
            [](L& l, std::function<int()> f) {
                // Clearing has to be passed on as null. A wrapper around an empty function would
                // look set to the list and would throw when called.
                if (!f) {
                    l.onGetContentLocation = nullptr;
                    return;
                }
                // The C++ callback fills a reference while the script function returns a number,
                // and the wrapper joins the two: when f returns 7, num becomes 7. The property's
                // getter answers an empty function, so a script cannot read back what it set.
                l.onGetContentLocation = [f](int& num) { num = f(); };
            })
        .Property("arrangement", [](L& l) { return static_cast<int>(l.arrangement); })
        .Field("interval", &L::interval)
        .Field("excursion", &L::excursion)
        .Field("createLength", &L::createLength)
        .Field("isStopUpdateMove", &L::isStopUpdateMove)
        .Field("updatePos", &L::updatePos)
        .Property("dataCount", [](L& l) { return l.dataCount(); })
        .Property("itemTemplate", [](L& l) { return l.itemTemplate(); })
        .Property("mScroll", [](L& l) { return l.mScroll(); })
        .Property("itemObjs", [](L& l) { return l.itemObjs(); })
        .Method("OnInit", &L::OnInit)
        .Method("SetDataCount", &L::SetDataCount)
        .Method("RefreshDragSize", &L::RefreshDragSize)
        .Method("UpdateRectItem", &L::UpdateRectItem)
        .Method("FindItem", &L::FindItem)
        .Method("GetEmptyWarpItem", &L::GetEmptyWarpItem)
        .Method("AddItem", LuaOverloads([](L& l) { l.AddItem(); }, [](L& l, int i) { l.AddItem(i); }))
        .Method("RemoveItem", &L::RemoveItem)
        .Method("RefreshAllItem", &L::RefreshAllItem)
        .Method("GetLocalPositionByIndex", &L::GetLocalPositionByIndex)
        .Method("SelectItem", &L::SelectItem)
        .Method("Reposition",
                LuaOverloads([](L& l) { l.Reposition(); }, [](L& l, float p) { l.Reposition(p); }));

    using B = UIScrollWarpContentBase;
    using W = UIScrollWarpItem;
    // Unlike in the other family, mScroll can be assigned here. The lambdas fix the arguments a
    // script passes: Reposition takes one number, where UIScrollWarpContent also accepts a call
    // without any.
    LuaClass<B>(env, "UIScrollWarpContentBase")
        .Base<Component>()
        .Field("onItemValueChange", &B::onItemValueChange)
        .Field("onCreateItem", &B::onCreateItem)
        .Field("onGetEmptyWarpItem", &B::onGetEmptyWarpItem)
        .Property("arrangement", [](B& b) { return static_cast<int>(b.arrangement); })
        .Field("interval", &B::interval)
        .Field("excursion", &B::excursion)
        .Field("createLength", &B::createLength)
        .Field("isStopUpdateMove", &B::isStopUpdateMove)
        .Field("updatePos", &B::updatePos)
        .Property("dataCount", [](B& b) { return b.dataCount(); })
        .Property("itemTemplate", [](B& b) { return b.itemTemplate(); })
        .Property(
            "mScroll", [](B& b) { return b.mScroll(); }, [](B& b, ScrollView* s) { b.setMScroll(s); })
        .Property("itemObjs", [](B& b) { return b.itemObjs(); })
        .Method("OnInit", [](B& b) { b.OnInit(); })
        .Method("SetDataCount", &B::SetDataCount)
        .Method("RefreshDragSize", [](B& b) { b.RefreshDragSize(); })
        .Method("UpdateRectItem", [](B& b) { b.UpdateRectItem(); })
        .Method("FindItem", &B::FindItem)
        .Method("GetEmptyWarpItem", &B::GetEmptyWarpItem)
        .Method("RefreshItem", &B::RefreshItem)
        .Method("AddItem", LuaOverloads([](B& b) { b.AddItem(); }, [](B& b, int i) { b.AddItem(i); }))
        .Method("RemoveItem", &B::RemoveItem)
        .Method("RefreshAllItem", &B::RefreshAllItem)
        .Method("GetLocalPositionByIndex", [](B& b, int i) { return b.GetLocalPositionByIndex(i); })
        .Method("SelectItem", &B::SelectItem)
        .Method("Reposition", [](B& b, float p) { b.Reposition(p); })
        .Method("SetItemIndex", [](B& b, int i, SceneObject* go) { b.SetItemIndex(i, go); })
        .Method("aa", &B::aa);
    using CU = UIScrollWarpContent_Custom;
    // Names the base class bound just above, so only its own two members are added here.
    LuaClass<CU>(env, "UIScrollWarpContent_Custom")
        .Base<B>()
        .Field("onGetItemBounds", &CU::onGetItemBounds)
        .Field("rowCount", &CU::rowCount);
    using F = UIScrollWarpContent_FixedSize;
    // alightment travels as an integer from 0 to 2. Anything outside that range becomes 1 before
    // the cast, so -1 and 3 both give 1.
    LuaClass<F>(env, "UIScrollWarpContent_FixedSize")
        .Base<B>()
        .Property(
            "alightment", [](F& f) { return static_cast<int>(f.alightment); },
            [](F& f, int v) { f.alightment = static_cast<F::Alightment>(v < 0 || v > 2 ? 1 : v); })
        .Field("fixedBound", &F::fixedBound)
        .Method("RefreshRowCount", &F::RefreshRowCount)
        .Method("GetElementSize", &F::GetElementSize);
    // Answers null when the item's content is not a UIScrollWarpContentBase. One getter serves
    // both itemContent and _itemContent, which are two script names for the same value.
    auto content = [](W& w) { return dynamic_cast<B*>(w.itemContent()); };
    LuaClass<W>(env, "UIScrollWarpItem")
        .Base<Component>()
        .Property("itemContent", content, [](W& w, B* b) { w.setItemContent(b); })
        .Property("_itemContent", content, [](W& w, B* b) { w.setItemContent(b); })
        .Property("rectTrans", [](W& w) { return w.rectTrans(); })
        .Property(
            "index", [](W& w) { return w.index(); }, [](W& w, int v) { w.setIndex(v); });
}

// The click subscriptions a script made, by component, so that it can take a function back out.
std::unordered_map<uint32_t, std::vector<std::pair<LuaFunction, uint64_t>>>& ClickSubscriptions() {
    // Created on first use and shared by the register and unregister calls. The key is the
    // component's instance id; the value lists its subscriptions in the order they were made, each
    // pairing the Lua function with the id that OnClick gave for it.
    static std::unordered_map<uint32_t, std::vector<std::pair<LuaFunction, uint64_t>>> s;
    return s;
}

// Tells whether two handles refer to the same script function. The handles themselves are separate
// objects even when they hold one function, so the values behind them are pushed and compared in
// Lua.
bool SameFunction(const LuaFunction& a, const LuaFunction& b) {
    lua_State* L = a.L();
    // Both values must land on one stack to be compared, so a handle without a state, or two
    // handles from different states, count as different.
    if (!L || L != b.L()) return false;
    a.Push();
    b.Push();
    // Compares without metamethods, by identity: two functions with the same text but created
    // separately do not match. A script must therefore keep the function it registered in order to
    // remove it.
    const bool same = lua_rawequal(L, -1, -2) != 0;
    // Takes both pushed values off again, so the caller's stack is as high as before.
    lua_pop(L, 2);
    return same;
}

// Binds the click events of scene objects, the collider listener and the mask. There are two ways
// to unsubscribe: an OnClick handler is removed by passing the same function again, while
// AddOnClickDown and AddOnClickUp answer an id that the script has to keep for the matching remove
// call.
void BindListeners(LuaEnv& env) {
    using S = SceneModelEvent;
    LuaClass<S>(env, "SceneModelEvent")
        .Field("bClick", &S::bClick)
        .Method("RegisterOnClickCallBack",
                [](S& s, LuaFunction f) {
                    // An invalid function is turned away before anything is subscribed, so neither
                    // the signal nor the table gets an entry for it.
                    if (!f.IsValid()) return;
                    LuaFunction keep = f;
                    // The listener holds its own handle to the function, so it does not depend on
                    // the table; the table entry serves only to find the id again.
                    const uint64_t id = s.RegisterOnClickCallBack([keep] { keep.Call(); });
                    // Duplicates are not filtered: a function registered twice gets two ids and
                    // two entries, and runs twice per click.
                    ClickSubscriptions()[s.instanceId()].emplace_back(f, id);
                })
        .Method("UnRegisterOnClickCallBack",
                [](S& s, LuaFunction f) {
                    // Looked up with find, since the index operator would add an empty entry for a
                    // component that has no subscriptions.
                    auto it = ClickSubscriptions().find(s.instanceId());
                    if (it == ClickSubscriptions().end()) return;
                    auto& subs = it->second;
                    for (size_t i = 0; i < subs.size(); ++i)
                        if (SameFunction(subs[i].first, f)) {
                            s.UnRegisterOnClickCallBack(subs[i].second);
                            // The id is used before this erase because the entry that holds it is
                            // destroyed here. The break then ends the loop after one match, so a
                            // function registered twice stays subscribed once and needs a second
                            // call.
                            subs.erase(subs.begin() + static_cast<std::ptrdiff_t>(i));
                            break;
                        }
                    // Drops the component's entry along with its last subscription, so
                    // unsubscribing leaves no empty list behind. subs refers into that entry and
                    // must not be used after this.
                    if (subs.empty()) ClickSubscriptions().erase(it);
                })
        .Method("AddOnClickDown",
                [](S& s, std::function<void()> f) { return s.OnClickDown.addListener(std::move(f)); })
        .Method("RemoveOnClickDown", [](S& s, uint64_t id) { s.OnClickDown.removeListener(id); })
        .Method("AddOnClickUp",
                [](S& s, std::function<void()> f) { return s.OnClickUp.addListener(std::move(f)); })
        .Method("RemoveOnClickUp", [](S& s, uint64_t id) { s.OnClickUp.removeListener(id); });

    using C = ColliderEventListener;
    // The script name onDrag stands for the C++ member onDragAction; the other callbacks keep
    // their names. eventCamera is unwrapped on reading and wrapped on writing, so a script sees a
    // plain camera or null, and assigning one does not keep it alive.
    LuaClass<C>(env, "ColliderEventListener")
        .Base<Component>()
        .Static("Get", &C::Get)
        .Field("onClick", &C::onClick)
        .Field("onPress", &C::onPress)
        .Field("onHover", &C::onHover)
        .Field("onDrag", &C::onDragAction)
        .Field("onHitDrag", &C::onHitDrag)
        .Property(
            "eventCamera", [](C& c) { return c.eventCamera.get(); },
            [](C& c, Camera* cam) { c.eventCamera = WeakRef<Camera>(cam); })
        .Property("isHover", [](C& c) { return c.isHover(); });

    using M = UISuperMask;
    // The four bounds are bound as fields, without a setter of the mask in between; Refresh and
    // ForceRefresh are offered as separate calls.
    LuaClass<M>(env, "UISuperMask")
        .Base<Mask>()
        .Method("Refresh", &M::Refresh)
        .Method("ForceRefresh", &M::ForceRefresh)
        .Field("m_MinX", &M::m_MinX)
        .Field("m_MinY", &M::m_MinY)
        .Field("m_MaxX", &M::m_MaxX)
        .Field("m_MaxY", &M::m_MaxY);
}

}  // namespace

// Fills one Lua environment. The engine kinds come first because later steps name Component and
// Mask as bases and pass the other kinds in and out. BindContainer precedes BindListeners, which
// adds members to the SceneModelEvent class that was registered there with its base.
void Bind(LuaEnv& env) {
    BindEngineKinds(env);
    BindTools(env);
    BindContainer(env);
    BindScrollWarp(env);
    BindListeners(env);
}

// Can be called repeatedly: the flag lets only the first call add the initialiser, as a second one
// would bind the same environment twice. The flag is a plain bool, so calls must not overlap on
// different threads.
void Register() {
    static bool done = false;
    if (done) return;
    done = true;
    // Bind needs an environment to work on, so it is not called here; the lambda runs it on the
    // one that LuaEnv passes in.
    LuaEnv::AddInitialiser([](LuaEnv& env) { Bind(env); });
}

}  // namespace UIBindings
