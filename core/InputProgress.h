#pragma once
// Input records of the Lua host. The script input hook runs when InputChange() answers true,
// which it always does, so the hook runs every frame.
#include <cstdint>
#include <vector>

#include "engine/Vector3.h"

class InputProgress {
public:
    // Setters store the value and mark a change only when it differs from the stored one
    // (positions compared with the engine's approximate vector equality).
    class MouseData {
    public:
        bool mouse1Down() const { return m_mouse1Down; }
        bool mouse1Up() const { return m_mouse1Up; }
        bool mouse2Down() const { return m_mouse2Down; }
        bool mouse2Up() const { return m_mouse2Up; }
        const Vector3& pos() const { return m_pos; }
        void setMouse1Down(bool v) { Set(m_mouse1Down, v); }
        void setMouse1Up(bool v) { Set(m_mouse1Up, v); }
        void setMouse2Down(bool v) { Set(m_mouse2Down, v); }
        void setMouse2Up(bool v) { Set(m_mouse2Up, v); }
        void setPos(const Vector3& v) { Set(m_pos, v); }

        bool IsChange() const { return isChange; }
        // Clears the change mark and the four button flags; the position stays.
        void ResultChange() {
            isChange = false;
            m_mouse1Down = m_mouse1Up = m_mouse2Down = m_mouse2Up = false;
        }

        bool isChange = false;

    private:
        template <class T>
        void Set(T& field, const T& v) {
            if (field != v) isChange = true;
            field = v;
        }
        bool m_mouse1Down = false, m_mouse1Up = false, m_mouse2Down = false, m_mouse2Up = false;
        Vector3 m_pos{0, 0, 0};
    };

    class TouchData {
    public:
        int32_t fingerId() const { return m_fingerId; }
        // The engine's touch phase code (began 0, moved 1, stationary 2, ended 3, canceled 4).
        int32_t touchPhase() const { return m_touchPhase; }
        const Vector3& touchPos() const { return m_touchPos; }
        void setFingerId(int32_t v) { Set(m_fingerId, v); }
        void setTouchPhase(int32_t v) { Set(m_touchPhase, v); }
        void setTouchPos(const Vector3& v) { Set(m_touchPos, v); }

        bool IsChange() const { return isChange; }
        void ResultChange() { isChange = false; }

        bool isChange = false;

    private:
        template <class T>
        void Set(T& field, const T& v) {
            if (field != v) isChange = true;
            field = v;
        }
        int32_t m_fingerId = 0;
        int32_t m_touchPhase = 0;
        Vector3 m_touchPos{0, 0, 0};
    };

    bool InputChange() const { return true; }

    MouseData mouseTouchData;
    int32_t touchCount = 0;
    std::vector<TouchData> touchData;
};
