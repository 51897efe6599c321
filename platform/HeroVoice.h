#pragma once
// One unit's voice-line gate: whether a requested line (an audio event path) is spoken. It keeps a
// unit from talking too often (6 s between lines, a cool-down per line, a chance that grows with
// the time since the line's cool-down ended) and lets an urgent line cut the one playing. Lines
// are 3D sounds that follow the unit, except death lines, which stay where the unit died; lines of
// other units than the main role play at reduced volume.
//
// Every unit owns one, cleared when the unit is taken from its pool and when it is released.
// Times are game-clock milliseconds as wrapping unsigned 32-bit values. Main thread only.
#include <cstdint>
#include <map>
#include <string>

struct SingleVoice {
    uint32_t uLastPlayTime = 0;
};

class HeroVoice {
public:
    // Requests a line spoken by unit uSrcID: urgent (bImme), its level, its cool-down (ms), the
    // chance's floor and cap (percent) and its growth per second (fK x 100 points).
    void PlayVoice(const std::string& strEvent, uint32_t uSrcID, bool bImme, uint32_t uLevel, uint32_t uCD,
                   float fPmin, float fPmax, float fK);
    // The game clock toward zero as unsigned 32-bit milliseconds.
    static uint32_t GetGameFrameTime();
    // Forgets every line and the tracked sound (which keeps playing).
    void Clear();

    std::map<std::string, SingleVoice> m_mapVoice;
    uint32_t m_uLastPlayTime = 0;
    uint32_t m_nPlayingLevel = 0;
    int32_t m_pPlayingIns = 0;
};
