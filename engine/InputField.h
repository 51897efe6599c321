// A one-line text entry: selecting it (a press on it) starts editing, the characters typed each
// frame (Input::inputString) edit its text, and Enter or losing the selection ends editing. Its
// text shows in a text graphic; a placeholder graphic shows while the text is empty. Main thread
// only.
#pragma once

#include <string>
#include <string_view>

#include "engine/Object.h"
#include "engine/Selectable.h"

class Text;

class InputField : public Selectable {
    ENGINE_COMPONENT(InputField)
    ENGINE_CLONEABLE(InputField)
public:
    InputField() = default;
    InputField(const InputField& other);

    const std::string& text() const { return text_; }
    // Cut to the character limit; a change runs the value listeners.
    void setText(std::string_view text) { set(text, true); }
    void setTextWithoutNotify(std::string_view text) { set(text, false); }
    // At most this many UTF-16 code units (0: no limit). Lowering it cuts the text.
    int characterLimit() const { return limit_; }
    void setCharacterLimit(int n);
    // The length the limit counts: UTF-16 code units (a character above U+FFFF counts two).
    static size_t lengthOf(std::string_view utf8);

    Text* textComponent() const { return textComponent_.get(); }
    void setTextComponent(Text* t);
    Graphic* placeholder() const { return placeholder_.get(); }
    void setPlaceholder(Graphic* g);

    bool isFocused() const { return focused_; }
    // Starts or ends editing as a press on the field and a press elsewhere would.
    void activate();
    void deactivate();

    // Runs with the text after every change.
    Signal<const std::string&>& onValueChanged() { return onValueChanged_; }
    // Runs with the text when editing ends.
    Signal<const std::string&>& onEndEdit() { return onEndEdit_; }

    void onSelect(BaseEventData& data) override;
    void onDeselect(BaseEventData& data) override;
    void onFrame() override;
    void onDisabled() override;
    void remapReferences(const CloneMap& map) override;

private:
    void set(std::string_view text, bool notify);
    void type(std::string_view chars);
    void show();

    std::string text_;
    int limit_ = 0;
    bool focused_ = false;
    WeakRef<Text> textComponent_;
    WeakRef<Graphic> placeholder_;
    Signal<const std::string&> onValueChanged_;
    Signal<const std::string&> onEndEdit_;
};
