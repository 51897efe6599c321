#pragma once
// Click sounds of the interface: every one is a 2D sound of the sound manager at the click volume
// (GetClickVolume() / 100). UISoundEvent plays one when the control on its object is used (a
// button clicked, a toggle turned on, an input field's text changed); UIRankChangeEvent plays the
// indexed steps of the rank-change animations, called by the screens' animations and the scripts.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Selectable.h"

// Plays the path as a 2D sound at the interface click volume.
void PlayUIClickSound(const std::string& path);

class UISoundEvent : public Behaviour {
    ENGINE_COMPONENT(UISoundEvent)
    ENGINE_CLONEABLE(UISoundEvent)
public:
    std::string _eventname = "event:/ui/ui_fight_click";
    WeakRef<Selectable> selectObj;

    void onCreated() override;
    void onDestroyed() override;
    // Nothing for an empty event name.
    void PlayClickSound();

    UISoundEvent() = default;
    // A copy listens to its own control once created.
    UISoundEvent(const UISoundEvent& o) : Behaviour(o), _eventname(o._eventname) {}

private:
    int m_listener = 0;
};

class UIRankChangeEvent : public Behaviour {
    ENGINE_COMPONENT(UIRankChangeEvent)
    ENGINE_CLONEABLE(UIRankChangeEvent)
public:
    bool bPlayRankChangeSound = true;
    std::vector<std::string> rankChangeSoundList;
    bool bPlayLightReflectSound = true;
    std::vector<std::string> lightReflectSoundList;

    // Nothing while the flag is off, for an index outside the list or an empty entry.
    void PlayRankChangeSound(int num);
    void PlayLightReflectSound(int num);
    void SetIsPlayRankChangeSound(bool on) { bPlayRankChangeSound = on; }
    void SetIsPlayLightReflectSound(bool on) { bPlayLightReflectSound = on; }
    std::vector<std::string>& GetRankChangeSoundList() { return rankChangeSoundList; }
    std::vector<std::string>& GetLightReflectList() { return lightReflectSoundList; }
};
