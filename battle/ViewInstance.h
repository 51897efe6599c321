#pragma once
// Records of the battle map's vision grid: a source of sight, a viewer's cell among the view
// blocks of a pass, and the marks of a pass.
#include <cstdint>
#include <vector>

class ViewInstance {
public:
    ViewInstance() = default;
    ViewInstance(float fx, float fy, float fLength, bool bUpdate, bool bBlock, float fDir) {
        UpdateViewInstance(fx, fy, fLength, bUpdate, bBlock, fDir);
    }
    void UpdateViewInstance(float fx, float fy, float fLength, bool bUpdate, bool bBlock, float fDir) {
        m_fX = fx;
        m_fZ = fy;
        m_fLength = fLength;
        m_bUpdate = bUpdate;
        m_bBlock = bBlock;
        m_fDir = fDir;
    }

    float m_fX = 0;  // a cell index for unit viewers, the message's coordinate for virtual views
    float m_fZ = 0;
    float m_fLength = 0;  // view length in world units
    float m_fDir = 0;     // always 0
    bool m_bUpdate = false;
    bool m_bBlock = false;  // walls block this source's sight (the visibility table applies)
};

struct BlockInfo {
    uint16_t m_x = 0;
    uint16_t m_z = 0;
};

// The marks of one pass: cells computed (_touth) and cells written (_modity).
struct SBuffer {
    std::vector<uint8_t> _modity = std::vector<uint8_t>(262144, 0);
    std::vector<uint8_t> _touth = std::vector<uint8_t>(262144, 0);
};
