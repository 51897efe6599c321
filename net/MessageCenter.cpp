#include "net/MessageCenter.h"

void MessageCenter::NetMessageProcesser::Add(int type, const Callback_NetMessage_Handle& handler) {
    _netMessage_EventList[type].push_back(handler);
}

void MessageCenter::NetMessageProcesser::Remove(int type, const Callback_NetMessage_Handle& handler) {
    auto it = _netMessage_EventList.find(type);
    if (it == _netMessage_EventList.end()) return;
    auto& list = it->second;
    for (size_t i = list.size(); i-- > 0;) {
        if (list[i] == handler) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    if (list.empty()) _netMessage_EventList.erase(it);
}

void MessageCenter::RegNetMessageProcesser(int index) {
    std::lock_guard<std::recursive_mutex> lock(s_lock);
    if (GetProcesser(index) != nullptr) return;
    _netMessageProcessers.emplace_back(index, std::make_unique<NetMessageProcesser>());
}

MessageCenter::NetMessageProcesser* MessageCenter::GetProcesser(int index) {
    for (auto& [i, p] : _netMessageProcessers) {
        if (i == index) return p.get();
    }
    return nullptr;
}

void MessageCenter::addObsever(int type, const Callback_NetMessage_Handle& handler, int index) {
    std::lock_guard<std::recursive_mutex> lock(s_lock);
    if (NetMessageProcesser* p = GetProcesser(index)) p->Add(type, handler);
}

void MessageCenter::removeObserver(int type, const Callback_NetMessage_Handle& handler, int index) {
    std::lock_guard<std::recursive_mutex> lock(s_lock);
    if (NetMessageProcesser* p = GetProcesser(index)) p->Remove(type, handler);
}

std::vector<Callback_NetMessage_Handle> MessageCenter::GetNetMessageHandlers(int index, int type) {
    std::lock_guard<std::recursive_mutex> lock(s_lock);
    NetMessageProcesser* p = GetProcesser(index);
    if (p == nullptr) return {};
    auto it = p->_netMessage_EventList.find(type);
    if (it == p->_netMessage_EventList.end()) return {};
    return it->second;
}
