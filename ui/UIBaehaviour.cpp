/*
 * Passes a change of rect size on to the scripts after the base class has handled it.
 */
#include "ui/UIBaehaviour.h"

#include "core/CSharpCallLuaUtil.h"

void UIBaehaviour::onRectSizeChanged() {
    Behaviour::onRectSizeChanged();
    CSharpCallLuaUtil::CallLuaFuncation(eGameLUAInteractionType::eOnRectTransformDimensionsChange);
}
