/*
 * Fills a text control with the scripts' text for a key, writing only when the callback reports
 * success. Register builds the component from template properties and keeps just the holding
 * object; ResetText finds the control from it.
 */
#include "core/LuaGetLanguageTable.h"

#include "core/CSharpCallLuaUtil.h"
#include "engine/CloneMap.h"
#include "engine/ComponentTypes.h"

void LuaGetLanguageTable::ResetText() {
    // Tried again on each call until a control is found, so one added later is still picked up.
    if (!writeText && textObject_) writeText = textObject_->get<Text>();
    Text* text = writeText.get();
    if (str.empty() || !text) return;
    std::string value;
    if (CSharpCallLuaUtil::FunLuaFuncation(eGameLUAInteractionType::eGetLanguageTable, value, str))
        text->setText(std::move(value));
}

void LuaGetLanguageTable::remapReferences(const CloneMap& map) {
    writeText = map.remap(writeText);
    textObject_ = map.remap(textObject_);
}

void LuaGetLanguageTable::Register() {
    ComponentTypes::add("LuaGetLanguageTable",
                        [](const PropertyBag& bag, const TemplateContext& ctx) -> std::unique_ptr<Component> {
                            auto c = std::make_unique<LuaGetLanguageTable>();
                            c->str = bag.getString("str");
                            c->textObject_ = ctx.objectRef(bag, "writeText");
                            return c;
                        });
}
