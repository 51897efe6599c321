#include "battle/GameVideoManager.h"

#include "engine/Preferences.h"
#include "net/CharacterManager.h"

namespace Saroq {

std::string GameVideoManager::GetCacheKey() const {
    return strCacheKey + std::to_string(CharacterManager::GetRoleID());
}

void GameVideoManager::ReadCacheData() {
    strCacheData = Preferences::getString(GetCacheKey(), "");
}

}  // namespace Saroq
