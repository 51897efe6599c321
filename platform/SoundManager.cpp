#include "platform/SoundManager.h"

namespace Saroq {

void SoundManager::Play2DEventWithVolume(const std::string& _eventname, bool isCallBack, float volume) {
    if (m_played2D.size() == kPlayedKept) m_played2D.pop_front();
    m_played2D.push_back({_eventname, isCallBack, volume});
}

}  // namespace Saroq
