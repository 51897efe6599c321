/*
 * Asks CharacterManager for the role id on each call, keeping no copy.
 */
#include "net/RoleId.h"

#include "net/CharacterManager.h"

namespace RoleId {
uint32_t Current() {
    return CharacterManager::GetRoleID();
}
}  // namespace RoleId
