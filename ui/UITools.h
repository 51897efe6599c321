// The interface's utility class: hierarchy chores on screen templates, layout computations (grid
// content size, a centred row of items, keeping a pop-up on the screen), time and text formatting,
// name and chat validation (weighted lengths in which Chinese characters count double, the allowed
// symbols, rich-text stripping), number bases, an MD5 digest and bit-mask tests. One shared
// instance plus static operations; the scripts are its callers. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Bounds.h"
#include "engine/Object.h"
#include "engine/Rect.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"

class Behaviour;
class Camera;
class Canvas;
class Component;
class Font;
class GridLayout;
class RectTransform;
class ScrollView;
class Text;

// A local date and time, as GetTime answers it and ConvertDateTimeInt takes it.
struct UIDateTime {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

class UITools {
public:
    static UITools* Instance();
    static void SetInstance(std::unique_ptr<UITools> value);

    // 266 symbols (UTF-8) that names and chat may hold besides letters, digits and Chinese.
    static const char* const kAllowWords;
    static constexpr char rDigits[37] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

    std::vector<WeakRef<Component>> m_listCursorReference;
    std::string AllowWords = kAllowWords;
    // The screen as it was when the instance was made: (-w/2, -h/2, w, h).
    Rect ScreenRect;
    Vector2 pivot;
    Bounds bounds;

    UITools();

    // --- objects and hierarchy
    // The path forms do nothing.
    static void AddChild(const std::string& path, const std::function<void(SceneObject*)>& callBack,
                         bool isSync) {}
    static void AddChild(SceneObject* parent, const std::string& path,
                         const std::function<void(SceneObject*)>& callBack, bool isSync) {}
    // A copy of the template under parent, reset to the parent's origin.
    static SceneObject* AddChild(SceneObject* parent, SceneObject* prefab);
    static void InitGameObject(SceneObject* parent, SceneObject* go);
    template <class T>
    static T* FindInParents(SceneObject* go) {
        return go ? go->getInParents<T>() : nullptr;
    }
    template <class T>
    static T* FindInParents(Transform* trans) {
        return trans ? trans->sceneObject()->getInParents<T>() : nullptr;
    }
    std::vector<Transform*> GetChildList(Transform* transform, bool getDeactiveObject);
    std::vector<RectTransform*> GetChildList(RectTransform* rectTransform, bool getDeactiveObject);
    static bool GetActive(SceneObject* go);
    static bool GetActive(Behaviour* mb);
    // The deferred destroy (there is no editor here to destroy at once in).
    static void DestroyImmediate(Object* obj);
    // Detaches an object (keeping its world placement) and destroys it at the end of the frame.
    void UIDestroy(Object* obj);
    static void SetDirty(Object* obj) {}
    static Transform* GetTransformRecursively(Transform* root, std::string_view name);
    void CleanUIGrid(GridLayout* grid);
    void CleanUIGrid(Transform* myTrans);
    void CleanUIGrid(Transform* myTrans, int head, int last);
    void UpdateChildrenAlpha(SceneObject* target, float value);
    static void SetEnable(SceneObject* target);
    static void SetDisable(SceneObject* target);
    static void SetAllDisable(SceneObject* target);
    void SetCursor(bool value) {}
    void SetCursor(Component* mb, bool value);

    // --- layout
    Vector2 ScreenToParentPixels(const Vector2& pos, Transform* relativeTo);
    void CaculateGridSizeDelta(GridLayout* grid, ScrollView* scrollRect, bool getDeactiveObject);
    void GridReposition(GridLayout* grid, ScrollView* scrollRect, bool getDeactiveObject);
    void GridReposition(Transform* grid, ScrollView* scrollRect, bool getDeactiveObject);
    Vector2 SetUIArea(RectTransform* target, Canvas* canvas) { return SetUIArea(target, ScreenRect, canvas); }
    Vector2 SetUIArea(RectTransform* target, const Rect& area, Canvas* canvas);
    Vector2 CheckIfUIAreaOutOfBoundary(RectTransform* target, Canvas* canvas) {
        return CheckIfUIAreaOutOfBoundary(target, ScreenRect, canvas);
    }
    Vector2 CheckIfUIAreaOutOfBoundary(RectTransform* target, const Rect& area, Canvas* canvas);
    static void LayoutItemList(const std::vector<Transform*>& mItemList, const Vector3& centerPos,
                               int rewardCnt, float itemSize);
    bool ScrollViewReachBottom(ScrollView* sv);
    bool ScreenPointToLocalPointInRectangle(RectTransform* rect, const Vector2& screenPoint, Camera* cam,
                                            Vector2& localPoint);
    bool ScreenPointToWorldPointInRectangle(RectTransform* rect, const Vector2& screenPoint, Camera* cam,
                                            Vector3& worldPoint);

    // --- time
    // The whole seconds in timeStamp after 1970-01-01 00:00 local time, minus 8 hours.
    UIDateTime GetTime(const std::string& timeStamp);
    int ConvertDateTimeInt(const UIDateTime& time);
    std::string SecondToString(double t, bool isengils);
    double PrintCodeRunTime(const std::function<void()>& action);
    template <class T>
    double PrintCodeRunTime(const std::function<void(T)>& action, T weaponType) {
        return PrintCodeRunTime([&] { action(weaponType); });
    }

    // --- text (weighted lengths: a code unit in U+4E00..U+9FA5 counts 2, any other 1)
    int GetStringLength(std::string_view str);
    static int GetStringLengthByGBStandard(std::string_view str);
    std::string GetSubString(std::string_view str, int length);
    static int GetCharacterLimitGB(std::string_view str, int limitLength);
    bool CheckStringIsNumber(std::string_view numStr);
    bool JudgeAllowWords(std::string_view text, std::string& unusedstr);
    // This class holds no word list (the masked-word filter does the real work).
    bool JudgeForbiddenWords(std::string_view text, std::string& result);
    bool JudgeForbiddenWords(std::string_view text, std::vector<std::string>& result);
    std::string ReplaceForbiddenWords(std::string_view str) { return std::string(str); }
    std::string FilterForbiddenWords(std::string_view text);
    std::string CreateMD5Hash(std::string_view input);
    static float GetCharacterInfo(Text* text);
    static float GetCharacterInfo(std::string_view targettext, Font* font, int fontsize);
    static std::string NumberToChar(int num);
    static std::string GetUGUITextStr(std::string_view text);
    static std::string ConvertH2X(int64_t value, int toBase);
    static int64_t ConvertX2H(std::string_view value, int fromBase);

    // --- bits
    std::vector<bool> GetMask(uint64_t id, int bits);
    bool CanReceiveRewardRank(int Id, int32_t rank);
    bool CanReceiveRewardRank(int Id, int64_t rank);

    static bool isChinese(char16_t c) { return c >= 0x4E00 && c <= 0x9FA5; }

private:
    static std::unique_ptr<UITools> s_instance;
};
