/*
 * Attaches a click sound to whichever control shares the object, and plays numbered sounds from
 * two lists. onCreated subscribes to the event that fits the control's type and keeps the listener
 * number, which onDestroyed needs to unsubscribe. Both components end in PlayUIClickSound.
 */
#include "ui/UISoundEvent.h"

#include "engine/Graphic.h"
#include "engine/InputField.h"
#include "engine/SceneObject.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "platform/SoundManager.h"

void PlayUIClickSound(const std::string& path) {
    Saroq::SoundManager* sound = Saroq::SoundManager::Instance();
    // The volume is read at each call, so a changed setting applies from the next sound; 50 plays
    // at 0.5.
    sound->Play2DEventWithVolume(path, false, sound->GetClickVolume() / 100.0f);
}

void UISoundEvent::onCreated() {
    Selectable* s = sceneObject()->get<Selectable>();
    selectObj = s;
    WeakRef<UISoundEvent> me(this);
    if (auto* button = dynamic_cast<Button*>(s)) {
        m_listener = button->onClick().addListener([me] {
            if (UISoundEvent* e = me.get()) e->PlayClickSound();
        });
    } else if (auto* toggle = dynamic_cast<Toggle*>(s)) {
        m_listener = toggle->onValueChanged().addListener([me](bool on) {
            // Turning a toggle off is silent, so switching within a group does not sound twice.
            if (UISoundEvent* e = me.get(); e && on) e->PlayClickSound();
        });
    } else if (auto* field = dynamic_cast<InputField*>(s)) {
        m_listener = field->onValueChanged().addListener([me](const std::string&) {
            if (UISoundEvent* e = me.get()) e->PlayClickSound();
        });
    }
}

void UISoundEvent::onDestroyed() {
    Selectable* s = selectObj.get();
    // The control may be gone before this component, and 0 means nothing was subscribed.
    if (!s || m_listener == 0) return;
    if (auto* button = dynamic_cast<Button*>(s))
        button->onClick().removeListener(m_listener);
    else if (auto* toggle = dynamic_cast<Toggle*>(s))
        toggle->onValueChanged().removeListener(m_listener);
    else if (auto* field = dynamic_cast<InputField*>(s))
        field->onValueChanged().removeListener(m_listener);
    m_listener = 0;
}

void UISoundEvent::PlayClickSound() {
    if (!_eventname.empty()) PlayUIClickSound(_eventname);
}

namespace {
void PlayEntry(bool on, const std::vector<std::string>& list, int num) {
    // Negative numbers are rejected before the cast, which would turn them into huge indices.
    if (!on || num < 0 || static_cast<size_t>(num) >= list.size()) return;
    const std::string& path = list[static_cast<size_t>(num)];
    if (!path.empty()) PlayUIClickSound(path);
}
}  // namespace

void UIRankChangeEvent::PlayRankChangeSound(int num) {
    PlayEntry(bPlayRankChangeSound, rankChangeSoundList, num);
}

void UIRankChangeEvent::PlayLightReflectSound(int num) {
    PlayEntry(bPlayLightReflectSound, lightReflectSoundList, num);
}
