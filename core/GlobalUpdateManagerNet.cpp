// The frame hub's calls into the network layer.
#include "net/GameSocketManager.h"
#include "net/MessageCenter.h"

namespace Saroq::HubNet {
void CheckNet() {
    GameSocketManager::Instance()->CheckNet();
}
void StartMessageCenter() {
    MessageCenter::Instance()->Startup();
}
void UpdateMessageCenter(float delta) {
    MessageCenter::Instance()->Update(delta);
}
void QuitMessageCenter() {
    MessageCenter::Instance()->OnApplicationQuit();
}
void QuitSockets() {
    GameSocketManager::Instance()->OnApplicationQuit();
}
}  // namespace Saroq::HubNet
