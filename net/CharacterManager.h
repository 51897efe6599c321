#pragma once
// Account and role values of the logged-in player. Only the role id so far: it is the header id
// of every outgoing message, 0 until the first enter world, and kept across logins.
#include <atomic>
#include <cstdint>

class CharacterManager {
public:
    static uint32_t GetRoleID() { return m_uRoleID.load(std::memory_order_relaxed); }
    static void SetRoleID(uint32_t id) { m_uRoleID.store(id, std::memory_order_relaxed); }

private:
    static inline std::atomic<uint32_t> m_uRoleID{0};
};
