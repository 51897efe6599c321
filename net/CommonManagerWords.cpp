/*
 * Loads a masked-word list as a text asset from the data/ folder and feeds its text to
 * AddUndueWords from the load callback.
 */
#include "net/CommonManager.h"

#include "core/Logger.h"
#include "engine/TextAsset.h"
#include "lua/LuaObject.h"
#include "resources/AssetsManager.h"
#include "resources/Config.h"

// The masked-word list and the text filters, apart from the heartbeat and the notices.
void CommonManager::LoadUndueString(const std::string& name) {
    PATCH_SLOT(kLoadUndueString, name);
    lastUndueList = name;
    ++undueLoads;
    std::string path = Saroq::Config::AssetsFolder + "data/" + name;
    Saroq::AssetsManager::Instance()->LoadAssets(
        path,
        [this](const std::string& p, Object* asset) {
            // The cast gives null for a null asset as well as for another type, and the words
            // loaded so far then stay unchanged.
            auto* text = dynamic_cast<TextAsset*>(asset);
            if (text == nullptr) {
                Logger::LogError("加载错误..." + p);
                return;
            }
            AddUndueWords(text->text());
        },
        false, 10);
}
