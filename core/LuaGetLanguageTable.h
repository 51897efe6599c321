#pragma once
// Fills a text control of an interface template with the scripts' text for a key, asked through
// callback 39 when the component is created and whenever the scripts call ResetText.
#include <string>

#include "engine/Component.h"
#include "engine/Text.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"

class LuaGetLanguageTable : public Behaviour {
    ENGINE_COMPONENT(LuaGetLanguageTable)
    ENGINE_CLONEABLE(LuaGetLanguageTable)
public:
    std::string str;           // the text key, set on the template
    WeakRef<Text> writeText;   // the text control to fill

    void onCreated() override { ResetText(); }
    // Leaves the control alone when the key is empty, there is no control, or the callback is
    // not bound; a bound callback that answers nothing empties it.
    void ResetText();
    void remapReferences(const CloneMap& map) override;

    // Makes the type available to templates: "str" (text) and "writeText" (the object holding the
    // text control).
    static void Register();

private:
    // A template names the object that holds the control; its text control is taken on first use,
    // since the object's components may be read after this one.
    WeakRef<SceneObject> textObject_;
};
