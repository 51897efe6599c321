#pragma once
// A manager's table of message type to handler, bound to and removed from the hub as a whole.
#include <utility>
#include <vector>

#include "net/MessageCallbacks.h"

class MsgOperator {
public:
    struct ProcesserHandle {
        Callback_NetMessage_Handle _handle;
        int _processerindex = 0;
        int _processerindex2 = 0;
    };

    static MsgOperator CreateMsgOperator() { return MsgOperator(); }

    // One entry per type: a type already present throws std::invalid_argument and the table
    // keeps its first entry.
    void AddMsg(int type, Callback_NetMessage_Handle handler, int index, int index2);
    // Every entry on the hub with its first socket index, and again with the second when that is
    // 1 or more.
    void Bind();
    void UnBind();
    // Empties the table; bindings already made on the hub stay.
    void Clear() { msg.clear(); }

    const ProcesserHandle* Find(int type) const;
    size_t Count() const { return msg.size(); }

    // In the order the types were added.
    std::vector<std::pair<int, ProcesserHandle>> msg;
};
