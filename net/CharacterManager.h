#pragma once
// Account and role values of the logged-in player. Only the role id and name so far: the id is
// the header id of every outgoing message, 0 until the first enter world, and kept across logins;
// the name is empty until a role is chosen (main thread only).
#include <atomic>
#include <cstdint>
#include <string>

class CharacterManager {
public:
    static uint32_t GetRoleID() { return m_uRoleID.load(std::memory_order_relaxed); }
    static void SetRoleID(uint32_t id) { m_uRoleID.store(id, std::memory_order_relaxed); }
    static const std::string& GetRoleName() { return m_strRoleName; }
    static void SetRoleName(std::string name) { m_strRoleName = std::move(name); }

private:
    static inline std::atomic<uint32_t> m_uRoleID{0};
    static inline std::string m_strRoleName;
};
