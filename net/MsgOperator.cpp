/*
 * Keeps handlers in a flat list that is searched from the front, and registers or removes the
 * whole list on the message hub in one pass. UnBind walks the list as it stands at that moment, so
 * an entry must still be there, with the same indexes, for its registrations to go.
 */
#include "net/MsgOperator.h"

#include <stdexcept>
#include <string>

#include "net/MessageCenter.h"

// The pointer leads into msg, so a later AddMsg or Clear can leave it dangling.
const MsgOperator::ProcesserHandle* MsgOperator::Find(int type) const {
    for (const auto& entry : msg) {
        if (entry.first == type) return &entry.second;
    }
    return nullptr;
}

void MsgOperator::AddMsg(int type, Callback_NetMessage_Handle handler, int index, int index2) {
    if (Find(type) != nullptr) {
        throw std::invalid_argument("message type " + std::to_string(type) +
                                    " already has a handler in this manager");
    }
    msg.push_back({type, ProcesserHandle{std::move(handler), index, index2}});
}

void MsgOperator::Bind() {
    MessageCenter* hub = MessageCenter::Instance();
    for (const auto& [type, h] : msg) {
        hub->addObsever(type, h._handle, h._processerindex);
        // A second index of 0 means there is none: indexes 1 and 0 register once, 1 and 2 twice.
        if (h._processerindex2 >= 1) hub->addObsever(type, h._handle, h._processerindex2);
    }
}

void MsgOperator::UnBind() {
    MessageCenter* hub = MessageCenter::Instance();
    for (const auto& [type, h] : msg) {
        hub->removeObserver(type, h._handle, h._processerindex);
        if (h._processerindex2 >= 1) hub->removeObserver(type, h._handle, h._processerindex2);
    }
}
