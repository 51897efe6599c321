/*
 * Edits text typed while the field has focus. Selecting the field activates it, onFrame then hands
 * the frame's characters to type, and the result goes through set, which applies the limit,
 * updates the display and raises the change event. Enter, deselection and disabling lead to
 * deactivate, which raises the end event. Text is stored as UTF-8 but limited in UTF-16 units, so
 * the helpers step through it by whole characters.
 */
#include "engine/InputField.h"

#include <algorithm>

#include "engine/CloneMap.h"
#include "engine/EventSystem.h"
#include "engine/Graphic.h"
#include "engine/Input.h"
#include "engine/Text.h"
#include "engine/SceneObject.h"

namespace {

// The byte length of the UTF-8 sequence that starts with lead (1 for a stray byte, which then
// counts as one character).
size_t sequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC2) return 2;
    return 1;
}

// The longest prefix of text whose length stays within limit, never cutting a character.
std::string_view cutTo(std::string_view text, size_t limit) {
    size_t units = 0;
    size_t i = 0;
    while (i < text.size()) {
        const size_t len = std::min(sequenceLength(static_cast<unsigned char>(text[i])), text.size() - i);
        // A four-byte character takes two UTF-16 units. With limit 3, two letters and such a
        // character come to 4, so the cut falls after the letters.
        const size_t u = len == 4 ? 2 : 1;
        if (units + u > limit) break;
        units += u;
        i += len;
    }
    return text.substr(0, i);
}

// Where the last character of text begins.
size_t lastCharacterStart(std::string_view text) {
    size_t i = text.size();
    while (i > 0) {
        --i;
        // Bytes of the form 10xxxxxx continue a character, so the walk goes back to the first byte
        // that is not one.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) break;
    }
    return i;
}

}  // namespace

InputField::InputField(const InputField& other)
    : Selectable(other),
      text_(other.text_),
      limit_(other.limit_),
      textComponent_(other.textComponent_),
      placeholder_(other.placeholder_) {}

size_t InputField::lengthOf(std::string_view utf8) {
    size_t units = 0;
    for (size_t i = 0; i < utf8.size();) {
        const size_t len = std::min(sequenceLength(static_cast<unsigned char>(utf8[i])), utf8.size() - i);
        units += len == 4 ? 2 : 1;
        i += len;
    }
    return units;
}

void InputField::set(std::string_view text, bool notify) {
    if (limit_ > 0) text = cutTo(text, static_cast<size_t>(limit_));
    // Compared after the cut, so text that differs only beyond the limit raises no event.
    if (text == text_) return;
    text_.assign(text);
    show();
    if (notify) onValueChanged_.invoke(text_);
}

void InputField::setCharacterLimit(int n) {
    // Zero means no limit. Setting the text again applies the new limit at once: 3 turns "hello"
    // into "hel" and raises the change event.
    limit_ = n < 0 ? 0 : n;
    set(text_, true);
}

void InputField::setTextComponent(Text* t) {
    textComponent_ = WeakRef<Text>(t);
    show();
}

void InputField::setPlaceholder(Graphic* g) {
    placeholder_ = WeakRef<Graphic>(g);
    show();
}

void InputField::show() {
    if (Text* t = textComponent_.get()) t->setText(text_);
    if (Graphic* p = placeholder_.get()) p->setEnabled(text_.empty());
}

void InputField::activate() {
    if (!isActiveAndEnabled() || !isInteractable()) return;
    focused_ = true;
}

void InputField::deactivate() {
    if (!focused_) return;
    // Cleared before the event, so a listener that leads back here does not raise it twice.
    focused_ = false;
    onEndEdit_.invoke(text_);
}

void InputField::onSelect(BaseEventData& data) {
    Selectable::onSelect(data);
    activate();
}

void InputField::onDeselect(BaseEventData& data) {
    Selectable::onDeselect(data);
    deactivate();
}

// Edits a copy and passes it to set once, so one batch of characters raises at most one change
// event from here.
void InputField::type(std::string_view chars) {
    std::string next = text_;
    for (size_t i = 0; i < chars.size();) {
        const unsigned char c = static_cast<unsigned char>(chars[i]);
        const size_t len = std::min(sequenceLength(c), chars.size() - i);
        const std::string_view character = chars.substr(i, len);
        i += len;
        if (c == '\b') {
            if (!next.empty()) next.erase(lastCharacterStart(next));
        } else if (c == '\n' || c == '\r') {
            set(next, true);
            // Enter ends editing; what follows it this frame is not typed into the field.
            if (EventSystem* es = EventSystem::current(); es && es->selected() == sceneObject())
                es->setSelected(nullptr);
            // Ends editing even when the field was not the selected object; if deselection already
            // did so, this call returns early.
            deactivate();
            return;
        } else if (c >= 0x20 && c != 0x7F) {
            // Skips this character only: with limit 3 and "ab", a two-unit character is passed
            // over but a following "c" still fits.
            if (limit_ > 0 && lengthOf(next) + lengthOf(character) > static_cast<size_t>(limit_)) continue;
            next.append(character);
        }
    }
    set(next, true);
}

void InputField::onFrame() {
    if (!focused_) return;
    const std::string& typed = Input::inputString();
    if (!typed.empty()) type(typed);
}

void InputField::onDisabled() {
    Selectable::onDisabled();
    deactivate();
}

void InputField::remapReferences(const CloneMap& map) {
    Selectable::remapReferences(map);
    textComponent_ = map.remap(textComponent_);
    placeholder_ = map.remap(placeholder_);
}
