#pragma once
// The message hub: one processor per socket index (0 gate, 1 battle) holding that socket's
// native handlers by message type.
//
// Handler lists: adding appends; removing takes out the last entry equal to the given handler
// (same target and operation); a type is removed with its last handler. Every operation runs
// under the hub lock, a re-entrant lock, so handlers running inside the dispatch may register
// and remove handlers on the same thread. Code that invokes a list takes a snapshot first
// (GetNetMessageHandlers), since a handler may change the list it is called from.
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/Singleton.h"
#include "net/MessageCallbacks.h"

class MessageCenter : public Singleton<MessageCenter> {
public:
    class NetMessageProcesser {
    public:
        void Add(int type, const Callback_NetMessage_Handle& handler);
        void Remove(int type, const Callback_NetMessage_Handle& handler);
        bool HasHandlers(int type) const { return _netMessage_EventList.count(type) != 0; }

        std::unordered_map<int, std::vector<Callback_NetMessage_Handle>> _netMessage_EventList;
    };

    // Adds an empty processor for a socket index. An index that already has one keeps it, with
    // its handlers.
    void RegNetMessageProcesser(int index);
    // Ignored when the index has no processor.
    void addObsever(int type, const Callback_NetMessage_Handle& handler, int index);
    // Ignored when the index or the type has no entry.
    void removeObserver(int type, const Callback_NetMessage_Handle& handler, int index);

    // The processor of an index, or null. Only under the hub lock or on the main thread.
    NetMessageProcesser* GetProcesser(int index);
    // A copy of the handler list of a type on a socket (empty when there is none).
    std::vector<Callback_NetMessage_Handle> GetNetMessageHandlers(int index, int type);

    // The hub lock, held by posting, by registration and for the whole dispatch.
    static std::recursive_mutex& lockobj() { return s_lock; }

private:
    friend class Singleton<MessageCenter>;
    MessageCenter() = default;

    // Processors in registration order.
    std::vector<std::pair<int, std::unique_ptr<NetMessageProcesser>>> _netMessageProcessers;

    static inline std::recursive_mutex s_lock;
};
